#include "short/print_spooler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace kv::short_names {

namespace {

// Runs `program` with its standard input from `input`; its own messages
// (a job number, a complaint) would scribble over the status screen, so
// they go nowhere and only its exit status counts.
pid_t spawn_reader(const char* program, int input) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // This process ignores SIGPIPE; the spooler should not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

bool wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool PrintSpooler::start() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (const char* program : {"lp", "lpr"}) {
    spooler_ = spawn_reader(program, ends[0]);
    if (spooler_ > 0) break;
  }
  ::close(ends[0]);
  if (spooler_ <= 0) {
    ::close(ends[1]);
    spooler_ = -1;
    return false;
  }
  pipe_.attach(ends[1]);
  return true;
}

bool PrintSpooler::finish() {
  if (spooler_ < 0) return false;
  const bool sent = pipe_.finish();
  const bool queued = wait_for(spooler_);
  spooler_ = -1;
  return sent && queued;
}

PrintSpooler::~PrintSpooler() {
  if (spooler_ < 0) return;
  ::kill(spooler_, SIGTERM);
  pipe_.close();
  wait_for(spooler_);
}

}  // namespace kv::short_names
