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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/command_forms.h"
#include "common/console.h"
#include "common/files.h"
#include "common/program.h"
#include "common/status_screen.h"

namespace kv {

class TwoPassInput;
class WholeFile;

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
  const char* protected_source;
  // Behind the binary-source message, without a line end of its own: how
  // to have the program written as text ("%s": the command for that).
  const char* list_hint;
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
      .protected_source =
          "\n%cERROR - PROTECTED PROGRAM - INPUT FILE MUST BE "
          "AN ASCII FILE!\n",
      .list_hint = "To write it as text, type: %s",
  };
}

struct ProgramText {
  const char* name;  // as the program calls itself: "KV-TALLY"
  // The program's own version, "2.00": the first line of the usage text,
  // the status frame and --version show it alike, --version below the
  // suite's version (kVersion).
  const char* version;
  FrameText frame;
  // The usage text: its first line, a format whose "%s" receives the
  // version, then the rest, printed one after the other.
  const char* usage_title;
  std::span<const char* const> usage;
  MessageTexts messages;
  // The temporary file through which each result is written, created in the
  // result's directory.
  const char* temporary_name;
  std::size_t most_arguments;  // more are refused
  std::size_t most_files;      // how many of the first arguments name files
  // Arguments behind the file names that begin with this character are
  // option fields, however many there are (0: the program has none).
  char option_mark = 0;
  // The order of the first checks: KV-PLAIN compares the names before it
  // counts the arguments, the others count first.
  bool names_before_count = false;
  // A name that stands for the printer, not a file, in any argument.
  const char* printer_name = nullptr;
  // The program's own rows of the status screen, and how it closes.
  const ScreenLayout* screen = nullptr;
  ClosingSteps closing = {};
  // How many arguments a run needs: fewer show the usage.
  std::size_t least_arguments = 2;
  // With the input named alone, the result goes to standard output, as
  // though "-" were named for it.
  bool result_defaults_to_standard_output = false;
  // The program's own switches ("--json"), taken wherever they stand and
  // no argument of their own; a file of such a name is written "./--json".
  std::span<const char* const> switches = {};
  // In the batch forms (common/command_forms.h): what the program's own
  // arguments look like, which come before the files, and how many it
  // takes (none unless it says so).
  OwnArguments own_arguments = {};
  // Whether the result is the program, changed: only then may a file be
  // replaced by it (--in-place) or checked against it (--check).
  bool result_is_the_program = true;
};

// A file named on the command line, as typed: how it is opened, shown (on
// the screen, in messages and reports) and compared.  "-" is standard
// input as the input, standard output as a result.
struct FileName {
  std::string typed;
  std::string shown;  // what the screen and the messages show: as typed
  bool standard_stream() const { return typed == "-"; }
};

// The name typed, which is also how it is shown.
FileName named(const std::string& typed);

// The version of the suite, from the build.
extern const char* const kVersion;

// The command that writes the program `input` (as typed) as text, with a
// name for the text beside it: "kv-list prog.bas prog.txt".
std::string list_command(const std::string& input);

class Run;

// A run over one file of a batch (common/batch_run.h) hands the batch what
// a run of its own would show or do itself: the batch shows the messages
// in the files' order, and decides where each result goes.
class FileInBatch {
 public:
  virtual ~FileInBatch() = default;
  // Before the input is opened, where the program's own checks of its
  // arguments are done: the batch checks them once, by a run that it ends
  // here.
  virtual void before_opening() {}
  // Prepares `result` for the result named `name`, or refuses the run.
  virtual void open_result(Run& run, WholeFile& result,
                           const FileName& name) = 0;
  // The run's failure (`failure`) or a warning; false when the run is to
  // show it itself.
  virtual bool take_message(const std::string& message, bool failure) = 0;
};

// One run of a program, from its argument checks to its closing line.
// Every failure ends the run through `end_run`, after its message.
class Run {
 public:
  // Checks the arguments (-h, --help, /? and --version are answered
  // before): fewer than the program needs (two, unless it says otherwise)
  // show the usage, more than the program takes and two names of one file
  // are refused: names that lead to one existing file, or that would create
  // one (the same name in one directory), and standard input or output
  // among them when it is the file that a name leads to.  Names that differ
  // only in letter case are two files, as Linux has them.  A result named
  // "-", or a link to standard output such as /dev/stdout, goes to standard
  // output, which then carries no screen and no message.
  // `quiet`: no screen and no closing line; the messages on standard error.
  Run(Console& console, const ProgramText& text,
      const std::vector<std::string>& args, bool quiet = false);
  // The run over one file of a batch: `args` are the input's name, the
  // result's and the program's own arguments.  The batch has refused the
  // two names of one file among its own (the result may be the input: the
  // file replaced by its own result).
  Run(Console& console, const ProgramText& text,
      const std::vector<std::string>& args, FileInBatch& batch);

  Console& console() { return console_; }
  StatusScreen& screen() { return screen_; }
  const ProgramText& text() const { return text_; }
  const std::vector<std::string>& args() const { return args_; }
  // The arguments that name files.
  const std::vector<FileName>& files() const { return files_; }
  const FileName& file(std::size_t index) const { return files_.at(index); }
  // The arguments behind the file names that are option fields.
  std::span<const std::string> option_fields() const;
  // Whether the switch (one of ProgramText::switches) was given.
  bool has_switch(std::string_view name) const;
  bool is_printer(const FileName& name) const;
  // Whether -q or --quiet was given.
  bool quiet() const { return quiet_; }

  // Opening, before the screen is drawn; a failure is refused with the
  // can't-open message.  A result is written whole or not at all, with the
  // line ends of the input opened before it (TwoPassInput::line_end).
  void open_input(TwoPassInput& input, const FileName& name);
  // An input read whole (kv-list's, kv-xref's: a tokenized program is
  // bytes rather than lines, and which of the two the input is shows only
  // in its first byte), opened as above; `-` is standard input.
  void open_input(SourceFile& input, const FileName& name);
  // Reads the opened input whole and closes it; a read error fails the run.
  std::string read_whole_input(SourceFile& input, const FileName& name);
  // For a program that opens its input itself: called first.  The
  // program's own checks of its arguments come before it.
  void before_opening_input();
  void create_output(WholeFile& output, const FileName& name);

  // Writes the message where the cursor stands (before the screen is
  // drawn, or in plain mode on standard error) and ends the run with 1.
  [[noreturn]] void refuse(const std::string& message);
  // Prints the usage text, as for fewer than two names, and ends the run
  // with 1: for a command line that has left out a name.
  [[noreturn]] void refuse_with_usage();
  // `error`: the system's reason (an errno value), which plain mode shows
  // behind the message; 0 for none.
  [[noreturn]] void refuse_to_open(const FileName& name, int error = 0);

  // The status screen: the common frame with the program's pass rows,
  // then what `own_rows` adds, then the start time, taken now.
  void draw_screen(const std::function<void()>& own_rows = [] {});

  // Failures once the screen is up.  `fail` writes in green on the bottom
  // row and shows the cursor again.
  [[noreturn]] void fail(const std::string& message);
  // Fails unless the first record read shows a program saved as text: a
  // tokenized program (with the command that lists it as text) and a
  // protected one are refused.
  void check_saved_form(std::string_view first_record);
  [[noreturn]] void fail_binary_source();
  [[noreturn]] void fail_protected_source();
  [[noreturn]] void fail_to_open(const FileName& name, int error = 0);
  [[noreturn]] void fail_to_read(const FileName& name, int error = 0);
  // A result written into a pipe that its reader has closed (EPIPE), as
  // `kv-plain - - < p.bas | head` does, ends the run without a message, as
  // cat ends (end_run_by_closed_pipe); any other failure is a message, and
  // so is every failure of a file in a batch, whose line tells it.
  [[noreturn]] void fail_to_write(const FileName& name, int error = 0);

  // A message of the program's with the bell and a name filled in; the
  // name is made safe to show.
  std::string message(const char* format) const;
  std::string message(const char* format, const std::string& name) const;
  // The message with the system's reason behind it, in plain mode.
  std::string with_reason(std::string message, int error) const;

  // A warning that the run still ends well with: on standard error in
  // plain mode, on the bottom rows of the screen before the closing line.
  void warn(const std::string& message);
  // The run's summary: on the screen's bottom row, or in plain mode where
  // the closing line goes, as a message of its own before it; a quiet run
  // shows none.
  void show_summary(const std::string& summary);

  // The stop and elapsed times, the warnings, then the closing line.
  // Returns the exit code of a successful run.
  int finish();

 private:
  void take_switches();
  void check_arguments();
  bool counts_as_argument(std::size_t index) const;
  bool one_file(std::size_t a, std::size_t b) const;
  bool stream_is_file(std::size_t a, std::size_t b) const;
  std::optional<FileIdentity> identity(std::size_t index) const;

  Console& console_;
  const ProgramText& text_;
  StatusScreen screen_;
  std::vector<std::string> args_;
  std::vector<FileName> files_;
  std::vector<std::string> warnings_;
  std::vector<std::string> switches_;  // those given
  bool quiet_ = false;
  FileInBatch* batch_ = nullptr;  // a file of a batch, or its check
  // The input opened, whose line ends the results take.
  TwoPassInput* input_ = nullptr;
  TimeOfDay start_;
};

// Prints the usage text, its first line with the program's version.
void print_usage(Console& console, const ProgramText& text);

// The process of a program: `body` runs with a checked Run, once, or once
// for each file of a batch form (common/batch_run.h).  For main.
int run_program(int argc, char** argv, const ProgramText& text,
                const std::function<int(Run&)>& body);

}  // namespace kv
