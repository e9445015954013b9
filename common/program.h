// What every program's process does around its run: the argument limit,
// the console, interrupts, and leaving the terminal usable and no temporary
// file behind on every exit.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"

namespace kv {

// Thrown to end the run with an exit code; `run_process` catches it, so that
// destructors (closing files, removing temporary files) run on every path.
struct ExitRequest {
  int code;
};
[[noreturn]] void end_run(int code);

using Body =
    std::function<int(Console& console, std::vector<std::string>& args)>;

// Refuses more than 30 arguments ("\nTOO MANY ARGS" on standard error, exit
// code 130), picks screen or plain mode, installs the interrupt handlers,
// runs `body` with the arguments (without the program name) and restores
// the terminal.  Returns the exit code for main.
int run_process(int argc, char** argv, const Body& body);

// Holds off the interrupts that end a run (SIGINT, SIGTERM, SIGHUP) for as
// long as it lives, so that a step that must not be cut in two runs whole:
// a temporary file created and registered for removal, results put in
// their places together.  An interrupt that came meanwhile takes effect at
// the end of the step.  Only the thread that takes the interrupts needs
// it: the worker threads hold them off for good.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// The results have taken their places: an interrupt from now on says so,
// rather than that the output was left as it was.
void note_results_in_place();

// A temporary file removed when the guard ends, and by the interrupt
// handler when the run is interrupted.
class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(std::string path);
  ~TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  const std::string& path() const { return path_; }
  // Removes the file now.
  void remove();
  // The file has become a result of its own (renamed into place): it stays.
  void release();

 private:
  std::string path_;
  int slot_ = -1;  // its place in the interrupt handler's list, or -1
};

}  // namespace kv
