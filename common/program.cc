#include "common/program.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kv {

namespace {

constexpr int kMostArguments = 30;

// The temporary files an interrupt must not leave behind: a program has at
// most a few at a time (an output and a report).
constexpr int kTemporarySlots = 4;
char g_temporary_paths[kTemporarySlots][4096];
volatile std::sig_atomic_t g_temporary_used[kTemporarySlots] = {};
volatile std::sig_atomic_t g_results_in_place = 0;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a closed terminal or pipe: nothing to be done
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

extern "C" void on_interrupt(int signal_number) {
  restore_terminal_after_signal(
      g_results_in_place ? "INTERRUPTED - THE OUTPUT IS COMPLETE"
                         : "INTERRUPTED - THE OUTPUT IS LEFT AS IT WAS");
  for (int slot = 0; slot < kTemporarySlots; ++slot)
    if (g_temporary_used[slot]) ::unlink(g_temporary_paths[slot]);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  return set;
}

void install_interrupt_handlers() {
  // A closed pipe on standard output must not kill the run halfway.
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

void end_run(int code) { throw ExitRequest{code}; }

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = interrupts();
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

InterruptsHeld::~InterruptsHeld() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void note_results_in_place() { g_results_in_place = 1; }

int run_process(int argc, char** argv, const Body& body) {
  if (argc - 1 > kMostArguments) {
    write_all(STDERR_FILENO, "\nTOO MANY ARGS\n");
    return 130;
  }
  install_interrupt_handlers();
  TerminalShape shape;
  const bool screen = stdout_can_show_screen(shape);
  if (screen) install_screen_signal_handlers();
  Console console(
      screen, glyphs_for_locale(),
      [](std::string_view b) { write_all(STDOUT_FILENO, b); },
      [](std::string_view b) { write_all(STDERR_FILENO, b); }, shape);
  console.set_terminals(::isatty(STDOUT_FILENO), ::isatty(STDERR_FILENO));
  std::vector<std::string> args(argv + 1, argv + argc);
  int code;
  try {
    code = body(console, args);
  } catch (const ExitRequest& request) {
    code = request.code;
  }
  console.flush();
  console.restore_terminal();
  return code;
}

TemporaryFileGuard::TemporaryFileGuard(std::string path)
    : path_(std::move(path)) {
  if (path_.size() >= sizeof g_temporary_paths[0]) return;
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    if (g_temporary_used[slot]) continue;
    std::memcpy(g_temporary_paths[slot], path_.c_str(), path_.size() + 1);
    g_temporary_used[slot] = 1;
    slot_ = slot;
    return;
  }
}

TemporaryFileGuard::~TemporaryFileGuard() { remove(); }

void TemporaryFileGuard::release() {
  if (slot_ >= 0) g_temporary_used[slot_] = 0;
  slot_ = -1;
  path_.clear();
}

void TemporaryFileGuard::remove() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  release();
}

}  // namespace kv
