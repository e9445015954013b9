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
  bool closed_pipe = false;  // end as SIGPIPE would have ended the run
};
[[noreturn]] void end_run(int code);
// Ends the run whose result went into a pipe that its reader has closed
// (`kv-plain - - < p.bas | head`) as cat ends there: without a message,
// the terminal restored and the temporary files removed, and then by
// SIGPIPE (the shell's 141), or with exit code 1 when the program was
// started with SIGPIPE ignored.  The runs ignore SIGPIPE themselves, so
// that a message into a closed pipe does not end one halfway.
[[noreturn]] void end_run_by_closed_pipe();

using Body =
    std::function<int(Console& console, std::vector<std::string>& args)>;

// What the command line asks of the process around the run.
struct ProcessForm {
  // More than 30 arguments are refused: the limit of a run over two names.
  bool argument_limit = true;
  // The status screen may be drawn, where standard output can show it.
  bool screen = true;
};

// Refuses more than 30 arguments ("\nTOO MANY ARGS" on standard error, exit
// code 130) where `form` says so, picks screen or plain mode, installs the
// interrupt handlers, runs `body` with the arguments (without the program
// name) and restores the terminal.  Returns the exit code for main.
int run_process(int argc, char** argv, const Body& body, ProcessForm form = {});

// Holds off the interrupts that end a run (SIGINT, SIGTERM, SIGHUP) for as
// long as it lives, so that a step that must not be cut in two runs whole:
// a temporary file created and registered for removal, results put in
// their places together.  An interrupt that came meanwhile takes effect at
// the end of the step.  It holds for the whole process, whichever thread
// makes it: the worker threads never take the interrupts themselves, and
// while any thread holds them off, the thread that takes them leaves the
// end of the run to the last step held.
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

// A run over many files: an interrupt says that the files done are
// complete and the rest as they were, on standard error, and first clears
// the progress line on standard output if one is shown.
void note_batch_run(bool progress_shown);

// A temporary file removed when the guard ends, and by the interrupt
// handler when the run is interrupted.  Guards may be made on any thread.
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
