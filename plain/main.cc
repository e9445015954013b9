// KV-PLAIN: removes every line number of a BASIC text that no statement
// refers to; on request also recognises lower-case keywords, indents, removes
// comments, reworks RETURN statements and trims the result.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "common/frame.h"
#include "common/program.h"
#include "common/text.h"
#include "plain/command_line.h"
#include "plain/passes.h"
#include "plain/trim.h"

namespace {

using namespace kv;
using namespace kv::plain;

constexpr char kBell = 7;

const char* const kUsage[] = {
    "\n               KV-PLAIN version 3.00 - BASIC Un-numbering utility",
    "\n               KV BASIC tools, 2026, free to use, copy and share",
    "\n\nUsage is: KV-PLAIN  [d:][path]infile  [d:][path]outfile  "
    "[/c][/i][/l][/r][/t]",
    "\nwhere [d:][path]infile is the input file,",
    "\n      [d:][path]outfile is the output file,",
    "\n      [/c] will remove COMMENTS in the output file,",
    "\n      [/i] will INDENT lines having removed numbers in the output file,",
    "\n      [/l] will scan for LOWERCASE BASIC verbs (otherwise lowercase "
    "ignored),",
    "\n      [/r] will optimize RETURN statements (starting line number must "
    "be >2),",
    "\n      [/t] will TRIM excess space and optimize what /C couldn't.",
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS, and 128K RAM are "
    "required.",
    "\n       2) Input file MUST be an ASCII file!",
    "\n       3) Separate infile, outfile, and option fields with one or more "
    "spaces.",
    "\n       4) /T can only be used when /C specified but not with /I.",
    "\n       5) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       6) Disk free space should be 1x input file size, and 2x when /T "
    "is used.",
    "\n",
};

const char* const kAppeal =
    "A line that something jumps to keeps its number: if one lost it, send "
    "it in.";

// The option rows, in the order they are listed.
struct OptionLabel {
  bool Options::*flag;
  const char* text;
};
const OptionLabel kOptionLabels[] = {
    {&Options::lowercase_scan, "LOWERCASE SCAN"},
    {&Options::indent_lines, "INDENT LINES"},
    {&Options::remove_comments, "REMOVE COMMENTS"},
    {&Options::rework_returns, "REWORK RETURNS"},
    {&Options::trim_pass, "TRIM (PASS 3)"},
};

constexpr int kPassOneRow = 23, kPassTwoRow = 24, kFieldColumn = 11;
constexpr int kLabelColumn = 66;

[[noreturn]] void fail_write(Console& console, const std::string& name) {
  fail_on_bottom_row(console, format("\n%cERROR - CAN'T WRITE %s", kBell,
                                     visible(name).c_str()));
}

std::string option_message(OptionError error) {
  switch (error) {
    case OptionError::kInvalid:
      return format(
          "\n%cINVALID OPTION - VALID OPTIONS ARE: /C, /L, /I, /R, "
          "and /T",
          kBell);
    case OptionError::kTrimWithIndent:
      return format("\n%c/T CANNOT BE USED WITH /I", kBell);
    case OptionError::kTrimWithoutComments:
      return format("\n%c/T REQUIRES THAT /C BE SPECIFIED", kBell);
    case OptionError::kNone:
      break;
  }
  return "";
}

// Each label goes to the first of rows 20 to 24 that is still blank in its
// column; with none free it is written where the cursor stands.
void show_option_labels(Console& console, const Options& options) {
  console.set_colour(kLightCyan);
  console.write_at(19, 70, "OPTIONS:");
  console.set_colour(kYellow);
  std::vector<const char*> labels;
  for (const OptionLabel& label : kOptionLabels)
    if (options.*label.flag) labels.push_back(label.text);
  if (labels.empty()) labels.push_back("      NONE");
  for (const char* label : labels) {
    for (int row = 20; row <= 24; ++row) {
      if (console.read_char(row, kLabelColumn) == ' ') {
        console.move_cursor(row, kLabelColumn);
        break;
      }
    }
    console.write(label);
  }
}

void draw_screen(Console& console, const std::string& input_name,
                 const std::string& output_name, const Options& options,
                 TimeOfDay start) {
  draw_frame(console, {"K V - P L A I N", "3.00", kAppeal}, input_name,
             output_name);
  show_option_labels(console, options);
  console.set_colour(kLightCyan);
  console.write_at(kPassOneRow, 1, "PASS ONE:");
  console.write_at(kPassTwoRow, 1, "PASS TWO:");
  console.set_colour(kYellow);
  draw_time_labels(console);
  show_start_time(console, start);
  console.flush();
}

// Whether the file can be read a second time by opening it again: a pipe or
// a terminal would give pass 2 nothing, or keep it waiting for a writer.
bool readable_twice(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The passes read and write the driver's files and show their progress on
// the status screen.  An input that cannot be read twice is kept in memory
// by pass 1 and given to pass 2 from there.
class FileIo : public PassIo {
 public:
  FileIo(Console& console, SourceFile& input, const std::string& input_path,
         ResultFile& output)
      : console_(console),
        input_(input),
        input_path_(input_path),
        output_(output),
        keep_records_(!readable_twice(input_path)) {}

  bool read_record(std::string& record) override {
    if (replaying_) {
      if (next_ >= kept_.size()) return false;
      record = kept_[next_++];
      return true;
    }
    if (!input_.read_record(record)) return false;
    if (keep_records_) kept_.push_back(record);
    return true;
  }
  bool read_failed() const override {
    return !replaying_ && input_.read_failed();
  }
  bool reopen_input() override {
    input_.close();
    if (keep_records_) {
      replaying_ = true;
      return true;
    }
    return input_.open(input_path_);
  }
  bool write(std::string_view text) override { return output_.write(text); }
  void show_field(int pass, std::string_view field) override {
    console_.write_at(pass == 1 ? kPassOneRow : kPassTwoRow, kFieldColumn,
                      visible(field));
    console_.flush();
  }
  void end_pass_one() override {
    // Blanks the credit line, where the messages of pass 2 would stand.
    console_.write_at(25, 1, std::string(60, ' '));
  }

 private:
  Console& console_;
  SourceFile& input_;
  const std::string& input_path_;
  ResultFile& output_;
  const bool keep_records_;
  bool replaying_ = false;
  std::vector<std::string> kept_;
  std::size_t next_ = 0;
};

void report_pass_error(Console& console, const PassResult& result,
                       const std::string& input_name,
                       const std::string& output_name) {
  switch (result.error) {
    case PassError::kNone:
      return;
    case PassError::kBinarySource:
      console.set_colour(kGreen);
      console.show_cursor();
      console.write_at(25, 1, std::string(73, ' '));
      refuse(console, format("\n%cERROR - BINARY SOURCE FILE - INPUT FILE "
                             "MUST BE AN ASCII FILE\n",
                             kBell));
    case PassError::kInvalidLineNumber:
      fail_on_bottom_row(console,
                         format("\n%cERROR - INVALID LINE NUMBER \n%s", kBell,
                                visible(result.record).c_str()));
    case PassError::kStartingLineNumber:
      fail_on_bottom_row(console,
                         format("\n%cERROR - STARTING LINE NUMBER NOT >2 "
                                "AND /R SPECIFIED",
                                kBell));
    case PassError::kCantReopen:
      fail_on_bottom_row(console, format("\n%cERROR - CAN'T OPEN %s", kBell,
                                         visible(input_name).c_str()));
    case PassError::kCantRead:
      fail_on_bottom_row(console, format("\n%cERROR - CAN'T READ %s", kBell,
                                         visible(input_name).c_str()));
    case PassError::kCantWrite:
      fail_write(console, output_name);
  }
}

void show_end(Console& console, TimeOfDay start) {
  show_stop_time(console, start, time_of_day());
  console.set_colour(kGreen);
  console.move_cursor(24, 1);
  console.show_cursor();
  console.success("\nNO ERRORS DETECTED");
  // Seventy characters in all on the screen; only the words in a pipe.
  console.write(std::string(52, ' '));
}

int plain_main(Console& console, std::vector<std::string>& args) {
  if (args.size() < 2) show_usage(console, kUsage);
  const std::string input_name = upper_cased(args[0]);
  const std::string output_name = upper_cased(args[1]);
  // Creating the output would empty the input if both were one file.
  if (input_name == output_name || same_file(args[0], args[1]))
    refuse(console, format("\n%cERROR - INPUT AND OUTPUT FILES MUST HAVE "
                           "DIFFERENT NAMES",
                           kBell));
  if (args.size() > 3)
    refuse(console, format("\n%cERROR - TOO MANY ARGUMENTS - Type 'KV-PLAIN ?' "
                           "for info",
                           kBell));
  SourceFile input;
  if (!input.open(args[0]))
    refuse(console, format("\n%cERROR - CAN'T OPEN %s", kBell,
                           visible(input_name).c_str()));
  ResultFile output;
  if (!output.create(args[1]))
    refuse(console, format("\n%cERROR - CAN'T OPEN %s", kBell,
                           visible(output_name).c_str()));
  Options options;
  if (args.size() == 3) {
    const OptionError error = parse_options(args[2], options);
    if (error != OptionError::kNone) refuse(console, option_message(error));
  }

  const TimeOfDay start = time_of_day();
  draw_screen(console, input_name, output_name, options, start);
  FileIo io(console, input, args[0], output);
  report_pass_error(console, run_passes(io, options), input_name, output_name);
  input.close();
  if (!output.finish()) fail_write(console, output_name);
  if (options.trim_pass) run_trim_pass(console, args[1], output_name);
  show_end(console, start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, plain_main);
}
