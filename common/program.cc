#include "common/program.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kv {

namespace {

constexpr int kMostArguments = 30;

// The temporary files an interrupt must not leave behind: a run has at
// most a few at a time (an output and a report), a run over many files a
// few for each file in hand (batch_run.h keeps that many in hand).
constexpr int kTemporarySlots = 64;
char g_temporary_paths[kTemporarySlots][4096];
// Each slot: free, being filled, or holding a file to remove.
enum SlotState : int { kFree, kFilling, kInUse };
std::atomic<int> g_temporary_state[kTemporarySlots] = {};
volatile std::sig_atomic_t g_results_in_place = 0;
volatile std::sig_atomic_t g_batch_run = 0;
volatile std::sig_atomic_t g_batch_progress_shown = 0;

// The steps held (InterruptsHeld) in every thread, and the interrupt that
// came during one, which the last of them to end sends again; from then on
// no step begins.  The handler says that it is ending the run, so that no
// step starts meanwhile that it would cut in two.
std::atomic<int> g_steps_held{0};
std::atomic<int> g_deferred_signal{0};
std::atomic<int> g_ending{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the interrupt handler uses these atomics");

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a closed terminal or pipe: nothing to be done
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void tell_batch_interrupted() {
  if (g_batch_progress_shown) write_all(STDOUT_FILENO, "\r\x1b[K");
  write_all(STDERR_FILENO,
            "\nINTERRUPTED - THE FILES DONE ARE COMPLETE, THE REST ARE LEFT "
            "AS THEY WERE\n");
}

extern "C" void on_interrupt(int signal_number) {
  g_ending.store(1);
  if (g_steps_held.load() > 0) {
    // A step of another thread must run whole: the run ends at its end,
    // and no step begins meanwhile.
    g_deferred_signal.store(signal_number);
    g_ending.store(0);
    return;
  }
  restore_terminal_after_signal(
      g_results_in_place ? "INTERRUPTED - THE OUTPUT IS COMPLETE"
                         : "INTERRUPTED - THE OUTPUT IS LEFT AS IT WAS");
  if (g_batch_run) tell_batch_interrupted();
  for (int slot = 0; slot < kTemporarySlots; ++slot)
    if (g_temporary_state[slot].load() == kInUse)
      ::unlink(g_temporary_paths[slot]);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The last step held has ended while an interrupt waited for it: the
// interrupt is sent to the process again, so that it reaches the thread
// that takes the interrupts once that one lets them through.
void end_step_held() {
  if (g_steps_held.fetch_sub(1) != 1) return;
  const int deferred = g_deferred_signal.load();
  if (deferred != 0) ::kill(::getpid(), deferred);
}

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  return set;
}

// Whether the program was started with SIGPIPE ignored, as its parent may
// have it; a closed pipe then ends it with exit code 1, not by the signal.
bool g_sigpipe_ignored_at_start = false;

void end_by_sigpipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  std::raise(SIGPIPE);
}

void install_interrupt_handlers() {
  // A closed pipe on standard output must not kill the run halfway: a
  // write into it fails with EPIPE, which the run answers at its place.
  g_sigpipe_ignored_at_start = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  // One interrupt at a time: a second waits until the first is answered.
  action.sa_mask = interrupts();
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

void end_run(int code) { throw ExitRequest{code}; }

void end_run_by_closed_pipe() { throw ExitRequest{1, true}; }

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = interrupts();
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
  for (;;) {
    g_steps_held.fetch_add(1);
    if (g_ending.load() == 0 && g_deferred_signal.load() == 0) return;
    end_step_held();
    if (g_deferred_signal.load() != 0) {
      // The run ends at the end of the steps in hand: this one does not
      // begin.  The thread that takes the interrupts takes this one now.
      pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
      for (;;) ::pause();
    }
    // The handler is deciding whether to end the run or to leave it to a
    // step in hand.
    sched_yield();
  }
}

InterruptsHeld::~InterruptsHeld() {
  end_step_held();
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void note_results_in_place() { g_results_in_place = 1; }

void note_batch_run(bool progress_shown) {
  g_batch_progress_shown = progress_shown ? 1 : 0;
  g_batch_run = 1;
}

int run_process(int argc, char** argv, const Body& body, ProcessForm form) {
  if (form.argument_limit && argc - 1 > kMostArguments) {
    write_all(STDERR_FILENO, "\nTOO MANY ARGS\n");
    return 130;
  }
  install_interrupt_handlers();
  TerminalShape shape;
  const bool screen = form.screen && stdout_can_show_screen(shape);
  if (screen) install_screen_signal_handlers();
  Console console(
      screen, glyphs_for_locale(),
      [](std::string_view b) { write_all(STDOUT_FILENO, b); },
      [](std::string_view b) { write_all(STDERR_FILENO, b); }, shape);
  console.set_terminals(::isatty(STDOUT_FILENO), ::isatty(STDERR_FILENO));
  std::vector<std::string> args(argv + 1, argv + argc);
  int code;
  bool closed_pipe = false;
  try {
    code = body(console, args);
  } catch (const ExitRequest& request) {
    code = request.code;
    closed_pipe = request.closed_pipe;
  }
  console.flush();
  console.restore_terminal();
  if (closed_pipe && !g_sigpipe_ignored_at_start) end_by_sigpipe();
  return code;
}

// Held, so that the handler never reads a slot's path while it is being
// written.
TemporaryFileGuard::TemporaryFileGuard(std::string path)
    : path_(std::move(path)) {
  if (path_.size() >= sizeof g_temporary_paths[0]) return;
  const InterruptsHeld held;
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    int free = kFree;
    if (!g_temporary_state[slot].compare_exchange_strong(free, kFilling))
      continue;
    std::memcpy(g_temporary_paths[slot], path_.c_str(), path_.size() + 1);
    g_temporary_state[slot].store(kInUse);
    slot_ = slot;
    return;
  }
}

TemporaryFileGuard::~TemporaryFileGuard() { remove(); }

void TemporaryFileGuard::release() {
  if (slot_ >= 0) g_temporary_state[slot_].store(kFree);
  slot_ = -1;
  path_.clear();
}

void TemporaryFileGuard::remove() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  // Comes after the unlink, so that an interrupt in between still finds the path; emptying path_
  // makes a second remove() do nothing.
  release();
}

}  // namespace kv
