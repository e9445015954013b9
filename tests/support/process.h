// Running the built programs from tests, as a user would from a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"  // the directories runs take place in

namespace kv::test {

struct RunResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string out;     // standard output
  std::string err;     // standard error
  bool operator==(const RunResult&) const = default;
};

// Shows all three parts when a comparison fails.
void PrintTo(const RunResult& result, std::ostream* out);

// A run in plain mode that succeeded: exit code 0, and the closing line
// every program gives on standard output alone.
RunResult succeeded();
// A run in plain mode refused with `message`: exit code 1, and the message
// on standard error alone.
RunResult refused(const std::string& message);

// Runs `program` with `args` in directory `cwd`, standard input from
// /dev/null (or `input`), standard output and error captured through pipes,
// so the program is in plain mode.  `env` adds NAME=VALUE entries.  A
// program still running at the deadline is killed (exit code 137).
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd = ".",
              const std::vector<std::string>& env = {},
              const std::string& input = "");

// Where the standard streams of a run go instead of the pipes of `run`:
// each descriptor given (not -1) becomes that stream of the program.  A
// run given its standard output this way has nothing in `out`.
struct Streams {
  int input = -1;
  int output = -1;
};
RunResult run_with_streams(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::string& cwd, const Streams& streams);

// Runs `program` as `run` does and sends it `signal` once `delay` has
// passed since its start (nothing when it has ended by then).
RunResult run_and_signal(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& cwd, int signal,
                         std::chrono::microseconds delay);

// The user that an ordinary user's run takes place as: "nobody" when the
// tests run as the superuser (who may write every file), else the user
// who runs them.
struct User {
  uid_t uid;
  gid_t gid;
};
User ordinary_user();
// Runs `program` as `run` does, as the ordinary user.
RunResult run_as_ordinary_user(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::string& cwd);

// A named pipe made at `path` that gives `bytes` to the program opening it,
// from a process of its own.  With `hold_open` the pipe then stays open
// without ending, so that the program waits for more until it is
// interrupted; otherwise it ends after the bytes.
class PipeInput {
 public:
  PipeInput(const std::string& path, const std::string& bytes, bool hold_open);
  // Gives `first`, then waits until `release` is called, then gives `rest`
  // and ends: the program is kept waiting in the middle of its input.
  PipeInput(const std::string& path, const std::string& first,
            const std::string& rest);
  ~PipeInput();
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;
  // Whether all the bytes were taken (waits for the writer to end, until
  // the deadline: false when nothing opened the pipe).
  bool delivered();
  // Lets the writer of the second constructor go on with the rest.
  void release();

 private:
  int writer_ = -1;
  int release_ = -1;  // the writer waits for a byte here
};

}  // namespace kv::test
