// The skeleton of every program's run.  Each program describes itself in
// one table (`ProgramText`: its name, usage, frame and message texts, how
// many arguments it takes, how it closes); the skeleton does what all of
// them share: the argument checks, opening the files and refusing two names
// of one file, the status frame and time rows, the binary-source refusal,
// failures on the bottom row, and the end of the run.  A program's main.cc
// keeps only what is its own: its extra checks, its passes and its rows.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/frame.h"
#include "common/program.h"

namespace kv {

class ResultFile;
class SourceFile;
class TwoPassInput;

// The messages that every program has, each worded its own way.  Every
// format begins with a line end and "%c" for the bell; those that name a
// file take its name as shown for "%s".
struct MessageTexts {
  const char* too_many_arguments;
  const char* same_files;
  const char* cant_open;   // %s
  const char* cant_read;   // %s
  const char* cant_write;  // %s
  const char* binary_source;
};

// The wording that KV-TALLY and KV-SHORT share; KV-PLAIN words its
// messages in capitals.
constexpr MessageTexts shared_messages(const char* too_many_arguments) {
  return {
      .too_many_arguments = too_many_arguments,
      .same_files = "\n%cDuplicate file names not allowed",
      .cant_open = "\n%cCan't open %s",
      .cant_read = "\n%cCan't read %s",
      .cant_write = "\n%cCan't write %s",
      .binary_source =
          "\n%cERROR - BINARY SOURCE FILE - INPUT FILE MUST BE "
          "AN ASCII FILE!\n",
  };
}

// How a successful run leaves the screen: the closing line "NO ERRORS
// DETECTED" in green on the bottom row, with the cursor shown again.
struct ClosingSteps {
  int bottom_row_blanks = 0;  // blanks written over row 25 first
  bool from_row_24 = false;   // the cursor goes to row 24 first
  bool blank_line = false;    // a line end before the closing line
  int trailing_blanks = 0;    // behind the closing line, on the screen only
};

struct ProgramText {
  const char* name;  // as the program calls itself: "KV-TALLY"
  FrameText frame;
  std::span<const char* const> usage;  // printed one after the other
  MessageTexts messages;
  std::size_t most_arguments;  // more are refused
  std::size_t most_files;      // how many of the first arguments name files
  // The order of the first checks: KV-PLAIN compares the names before it
  // counts the arguments, the others count first.
  bool names_before_count = false;
  // A name that stands for the printer, not a file, in any argument.
  const char* printer_name = nullptr;
  ClosingSteps closing = {};
};

// A file named on the command line: as typed, which is how it is opened,
// and upper-cased, which is how it is shown and compared.
struct FileName {
  std::string typed;
  std::string shown;
};

// One run of a program, from its argument checks to its closing line.
// Every failure ends the run through `end_run`, after its message.
class Run {
 public:
  // Checks the arguments: fewer than two show the usage, more than the
  // program takes and two names of one file are refused.
  Run(Console& console, const ProgramText& text,
      const std::vector<std::string>& args);

  Console& console() { return console_; }
  const ProgramText& text() const { return text_; }
  const std::vector<std::string>& args() const { return args_; }
  // The arguments that name files.
  const std::vector<FileName>& files() const { return files_; }
  const FileName& file(std::size_t index) const { return files_.at(index); }
  bool is_printer(const FileName& name) const;

  // Opening, before the screen is drawn; a failure is refused with the
  // can't-open message.
  void open_input(SourceFile& input, const FileName& name);
  void open_input(TwoPassInput& input, const FileName& name);
  void create_output(ResultFile& output, const FileName& name);

  // Writes the message where the cursor stands (before the screen is
  // drawn, or in plain mode on standard error) and ends the run with 1.
  [[noreturn]] void refuse(const std::string& message);
  [[noreturn]] void refuse_to_open(const FileName& name);

  // The status screen: the common frame, then the program's own rows, then
  // the time rows with the start time, taken now.
  void draw_screen(const std::function<void()>& own_rows);

  // Failures once the screen is up.  `fail` writes in green on the bottom
  // row and shows the cursor again.
  [[noreturn]] void fail(const std::string& message);
  [[noreturn]] void fail_binary_source();
  [[noreturn]] void fail_to_open(const FileName& name);
  [[noreturn]] void fail_to_read(const FileName& name);
  [[noreturn]] void fail_to_write(const FileName& name);

  // A message of the program's with the bell and a name filled in; the
  // name is made safe to show.
  std::string message(const char* format) const;
  std::string message(const char* format, const std::string& name) const;

  // The stop and elapsed times, then the closing line.  Returns the exit
  // code of a successful run.
  int finish();

 private:
  void check_arguments();
  bool one_file(const FileName& a, const FileName& b) const;

  Console& console_;
  const ProgramText& text_;
  std::vector<std::string> args_;
  std::vector<FileName> files_;
  TimeOfDay start_;
};

// The process of a program: `body` runs with a checked Run.  For main.
int run_program(int argc, char** argv, const ProgramText& text,
                const std::function<int(Run&)>& body);

}  // namespace kv
