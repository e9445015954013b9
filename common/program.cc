#include "common/program.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kv {

namespace {

constexpr int kMostArguments = 30;

// The temporary file an interrupt must not leave behind.
char g_temporary_path[4096];
volatile std::sig_atomic_t g_have_temporary = 0;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a closed terminal or pipe: nothing to be done
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

extern "C" void on_interrupt(int signal_number) {
  restore_terminal_after_signal();
  if (g_have_temporary) ::unlink(g_temporary_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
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

void show_usage(Console& console, std::span<const char* const> lines) {
  std::string usage;
  for (const char* line : lines) usage += line;
  console.print(usage);
  end_run(1);
}

void refuse(Console& console, const std::string& message) {
  console.error(message);
  end_run(1);
}

void fail_on_bottom_row(Console& console, const std::string& message) {
  console.set_colour(kGreen);
  console.move_cursor(25, 1);
  console.error(message);
  console.show_cursor();
  end_run(1);
}

int run_program(int argc, char** argv, Driver driver) {
  if (argc - 1 > kMostArguments) {
    write_all(STDERR_FILENO, "\nTOO MANY ARGS");
    return 130;
  }
  install_interrupt_handlers();
  Console console(
      stdout_can_show_screen(), glyphs_for_locale(),
      [](std::string_view b) { write_all(STDOUT_FILENO, b); },
      [](std::string_view b) { write_all(STDERR_FILENO, b); });
  std::vector<std::string> args(argv + 1, argv + argc);
  int code;
  try {
    code = driver(console, args);
  } catch (const ExitRequest& request) {
    code = request.code;
  }
  console.flush();
  console.restore_terminal();
  return code;
}

TemporaryFileGuard::TemporaryFileGuard(std::string path)
    : path_(std::move(path)) {
  if (path_.size() < sizeof g_temporary_path) {
    std::memcpy(g_temporary_path, path_.c_str(), path_.size() + 1);
    g_have_temporary = 1;
  }
}

TemporaryFileGuard::~TemporaryFileGuard() { remove(); }

void TemporaryFileGuard::remove() {
  if (!armed_) return;
  g_have_temporary = 0;
  ::unlink(path_.c_str());
  armed_ = false;
}

}  // namespace kv
