// What every program's main does around its driver: the argument limit,
// the console, interrupts, and leaving the terminal usable on every exit.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/console.h"

namespace kv {

// Thrown to end the run with an exit code; `run_program` catches it, so that
// destructors (closing files, removing temporary files) run on every path.
struct ExitRequest {
  int code;
};
[[noreturn]] void end_run(int code);

// Prints the usage text, the lines one after the other, and ends the run
// with code 1.
[[noreturn]] void show_usage(Console& console,
                             std::span<const char* const> lines);
// Writes the error message where the cursor stands (before the screen is
// drawn, or in plain mode on standard error) and ends the run with code 1.
[[noreturn]] void refuse(Console& console, const std::string& message);
// Errors once the screen is up: in green on the bottom row, with the
// cursor shown again, then the end of the run with code 1.
[[noreturn]] void fail_on_bottom_row(Console& console,
                                     const std::string& message);

using Driver = int (*)(Console& console, std::vector<std::string>& args);

// Refuses more than 30 arguments ("\nTOO MANY ARGS" on standard error, exit
// code 130), picks screen or plain mode, installs the interrupt handlers,
// runs the driver with the arguments (without the program name) and
// restores the terminal.  Returns the exit code for main.
int run_program(int argc, char** argv, Driver driver);

// A temporary file removed when the guard ends, and by the interrupt
// handler when the run is interrupted (one at a time).
class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(std::string path);
  ~TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  const std::string& path() const { return path_; }
  // Removes the file now.
  void remove();

 private:
  std::string path_;
  bool armed_ = true;
};

}  // namespace kv
