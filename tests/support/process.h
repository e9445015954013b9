// Running the built programs from tests, as a user would from a shell.
#pragma once

#include <string>
#include <vector>

namespace kv::test {

struct RunResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs `program` with `args` in directory `cwd`, standard input from
// /dev/null (or `input`), standard output and error captured through pipes,
// so the program is in plain mode.  `env` adds NAME=VALUE entries.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd = ".",
              const std::vector<std::string>& env = {},
              const std::string& input = "");

// A named pipe made at `path` that gives `bytes` to the program opening it,
// from a process of its own.  With `hold_open` the pipe then stays open
// without ending, so that the program waits for more until it is
// interrupted; otherwise it ends after the bytes.
class PipeInput {
 public:
  PipeInput(const std::string& path, const std::string& bytes, bool hold_open);
  ~PipeInput();
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;
  // Whether all the bytes were taken (waits for the writer to end).
  bool delivered();

 private:
  int writer_ = -1;
};

// A directory of its own for one test, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of the entries, sorted, without . and ..
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

}  // namespace kv::test
