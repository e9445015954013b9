/*
 * Runs a program in a child process and gathers its output, error text and exit code for a test to
 * compare. The public run functions differ only in the Start they fill in; run_program then forks,
 * feeds the input, reads both outputs under one Deadline and reaps the child. PipeInput feeds a
 * named pipe from a forked writer process, which the object owns until delivered() reaps it or the
 * destructor kills it.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "tests/support/deadline.h"

extern char** environ;

namespace kv::test {

namespace {

// The result points into the given strings, so they must outlive it unchanged. The closing null
// marks the end of the list for execve.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

void PrintTo(const RunResult& result, std::ostream* out) {
  *out << "exit code " << result.exit_code << ", standard output "
       << ::testing::PrintToString(result.out) << ", standard error "
       << ::testing::PrintToString(result.err);
}

RunResult succeeded() { return {0, "\nNO ERRORS DETECTED\n", ""}; }

RunResult refused(const std::string& message) { return {1, "", message}; }

namespace {

// How a run is started: `run`'s arguments and what the others add.
struct Start {
  std::vector<std::string> env;
  std::string input;
  Streams streams;
  // Not owned; null keeps the caller's identity.
  const User* user = nullptr;
  // 0 sends nothing. The delay counts from the moment the input has been written and closed.
  int signal = 0;
  std::chrono::microseconds signal_delay{0};
};

RunResult run_program(const std::string& program,
                      const std::vector<std::string>& args,
                      const std::string& cwd, const Start& start) {
  const std::vector<std::string>& env = start.env;
  const std::string& input = start.input;
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 || ::pipe(in_pipe) != 0)
    throw std::runtime_error("pipe failed");
  // Both arrays are built before the fork, so the child has only system calls left to make.
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> argv = c_strings(argv_strings);
  std::vector<char*> envp = c_strings(env_strings);

  const pid_t pid = ::fork();
  // A stream of 0 or above replaces the matching pipe. With an output stream given, nobody keeps
  // the write end of out_pipe, so the parent reads end-of-file at once and result.out stays empty.
  if (pid == 0) {
    ::dup2(start.streams.input >= 0 ? start.streams.input : in_pipe[0], 0);
    ::dup2(start.streams.output >= 0 ? start.streams.output : out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // A child that kept in_pipe[1] would never see the end of its own input.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1],
                   in_pipe[0], in_pipe[1]})
      ::close(fd);
    // Groups must go first: once setuid has dropped root, the other two calls would be refused.
    if (start.user != nullptr &&
        (::setgroups(0, nullptr) != 0 || ::setgid(start.user->gid) != 0 ||
         ::setuid(start.user->uid) != 0))
      ::_exit(125);
    // Runs after the user change, so that user needs access to cwd. Exit codes 125, 126 and 127
    // tell apart a failed identity change, chdir and execve.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  if (!input.empty()) {
    ssize_t ignored = ::write(in_pipe[1], input.data(), input.size());
    (void)ignored;
  }
  ::close(in_pipe[1]);
  // The child is not reaped before the final waitpid, so pid still names it even if it has already
  // exited.
  if (start.signal != 0) {
    std::this_thread::sleep_for(start.signal_delay);
    ::kill(pid, start.signal);
  }

  RunResult result;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  // One limit covers the whole loop, so a program that keeps trickling output cannot extend it.
  const Deadline deadline;
  while (open_count > 0) {
    // Timeout gives 0 and an error gives -1; both kill the program but keep the output read so
    // far.
    if (::poll(fds, 2, deadline.remaining_ms()) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also sets revents, and the read below then returns 0 and closes
      // that end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors. An interrupted read leaves the entry open for the next
        // round.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = exit_code_of(status);
  return result;
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::vector<std::string>& env,
              const std::string& input) {
  return run_program(program, args, cwd, {env, input, {}, nullptr});
}

RunResult run_with_streams(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::string& cwd, const Streams& streams) {
  return run_program(program, args, cwd, {{}, "", streams, nullptr});
}

RunResult run_and_signal(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& cwd, int signal,
                         std::chrono::microseconds delay) {
  return run_program(program, args, cwd, {{}, "", {}, nullptr, signal, delay});
}

// Root is mapped to nobody, or to 65534 when that account does not exist; other callers keep their
// own ids.
User ordinary_user() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const struct passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr ? User{nobody->pw_uid, nobody->pw_gid}
                           : User{65534, 65534};
}

RunResult run_as_ordinary_user(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::string& cwd) {
  const User user = ordinary_user();
  Start start{{}, "", {}, nullptr};
  // Only root may call setgroups; for others the child would exit with 125.
  if (::geteuid() == 0) start.user = &user;
  return run_program(program, args, cwd, start);
}

// Opening a FIFO for writing blocks until a reader opens it, hence the separate process. With
// hold_open the reader gets the bytes but no end-of-file while the writer sleeps.
PipeInput::PipeInput(const std::string& path, const std::string& bytes,
                     bool hold_open) {
  if (::mkfifo(path.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed: " + path);
  writer_ = ::fork();
  if (writer_ == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) ==
                                        static_cast<ssize_t>(bytes.size());
    if (written && hold_open) ::sleep(Deadline::kRunLimit.count());
    ::_exit(written ? 0 : 1);
  }
}

PipeInput::PipeInput(const std::string& path, const std::string& first,
                     const std::string& rest) {
  if (::mkfifo(path.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed: " + path);
  int go[2];
  if (::pipe(go) != 0) throw std::runtime_error("pipe failed");
  writer_ = ::fork();
  if (writer_ == 0) {
    ::close(go[1]);
    const int fd = ::open(path.c_str(), O_WRONLY);
    const auto put = [fd](const std::string& bytes) {
      return fd >= 0 && ::write(fd, bytes.data(), bytes.size()) ==
                            static_cast<ssize_t>(bytes.size());
    };
    bool written = put(first);
    char byte;
    // Blocks until release() sends its byte. If the gate closes without one, read returns 0, rest
    // is not sent and the writer exits with 1.
    written = written && ::read(go[0], &byte, 1) == 1 && put(rest);
    ::_exit(written ? 0 : 1);
  }
  ::close(go[0]);
  release_ = go[1];
}

void PipeInput::release() {
  if (release_ < 0) return;
  std::ignore = ::write(release_, "x", 1);
  ::close(release_);
  release_ = -1;
}

PipeInput::~PipeInput() {
  if (release_ >= 0) ::close(release_);
  // A pid of 0 or -1 would make kill signal a whole group of processes.
  if (writer_ <= 0) return;
  ::kill(writer_, SIGKILL);
  ::waitpid(writer_, nullptr, 0);
}

// Reaping clears writer_, so a second call after a finished writer returns false.
bool PipeInput::delivered() {
  if (writer_ <= 0) return false;
  int status = 0;
  // Called once the program has ended: a writer still waiting by then
  // waits for a reader that never comes.
  const Deadline deadline(std::chrono::seconds(10));
  pid_t ended;
  while ((ended = ::waitpid(writer_, &status, WNOHANG)) == 0 &&
         !deadline.passed())
    ::usleep(10000);
  if (ended != writer_) return false;  // the destructor ends the writer
  writer_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kv::test
