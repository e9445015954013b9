// KV-RENUM: renumbers a BASIC program in an even sequence from a given line
// on, and changes every reference to a renumbered line to match.

#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "common/frame.h"
#include "common/program.h"
#include "common/text.h"
#include "renum/arguments.h"
#include "renum/numbering.h"
#include "renum/rewrite.h"

namespace {

using namespace kv;
using namespace kv::renum;

constexpr char kBell = 7;

const char* const kUsage[] = {
    "\n            KV-RENUM version 1.00 - BASIC Renumbering utility",
    "\n            KV BASIC tools, 2026, free to use, copy and share",
    "\n\nUsage is: KV-RENUM  [d:][path]infile  [d:][path]outfile  "
    "[new[,old[,step]]]",
    "\n\nWhere [d:][path]infile is the input file,",
    "\n      [d:][path]outfile is the output file,",
    "\n      new  is the first new line number (default 10),",
    "\n      old  is the first line renumbered (default the first line),",
    "\n      step is the step between new numbers (default 10).",
    "\n\nThis program will renumber a BASIC program and change every GOTO, "
    "GOSUB,",
    "\nTHEN, ELSE, RESTORE, RESUME, RETURN, RUN and ERL number to match. "
    "Lines",
    "\nwithout a number are numbered in the same sequence.",
    "\n\nNOTES: 1) Input file MUST be an ASCII file!",
    "\n       2) Lines before old keep their numbers; new must be above them.",
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       4) Disk free space should be 1x input file size + 10%\n\n\n",
};

const char* const kAppeal =
    "A line that something jumps to is still reached: if one is not, send "
    "it in.";

constexpr int kSettingsRow = 19, kSettingsColumn = 66;
constexpr int kPassOneRow = 23, kPassTwoRow = 24, kCounterColumn = 27;

std::string usage_text() {
  std::string text;
  for (const char* line : kUsage) text += line;
  return text;
}

std::string argument_message(ArgumentError error) {
  if (error == ArgumentError::kZeroStep)
    return format("\n%cERROR - STEP MUST NOT BE 0", kBell);
  return format(
      "\n%cERROR - NEW, OLD AND STEP MUST BE NUMBERS FROM 0 TO 65529 - "
      "Type 'KV-RENUM ?' for info",
      kBell);
}

Arguments check_command_line(Console& console,
                             const std::vector<std::string>& args) {
  if (args.size() < 2) show_usage(console, kUsage);
  if (args.size() > 3)
    refuse(console, format("\n%cERROR - TOO MANY ARGUMENTS - Type 'KV-RENUM "
                           "?' for info",
                           kBell));
  // Creating the output would empty the input if both were one file.
  if (upper_cased(args[0]) == upper_cased(args[1]) ||
      same_file(args[0], args[1]))
    refuse(console, format("\n%cERROR - INPUT AND OUTPUT FILES MUST HAVE "
                           "DIFFERENT NAMES",
                           kBell));
  Arguments arguments;
  if (args.size() == 3) {
    const ArgumentError error = parse_arguments(args[2], arguments);
    if (error != ArgumentError::kNone) refuse(console, argument_message(error));
  }
  return arguments;
}

void show_settings(Console& console, const Arguments& arguments) {
  console.set_colour(kLightCyan);
  console.write_at(kSettingsRow, kSettingsColumn, "RENUMBER:");
  console.set_colour(kYellow);
  console.write_at(kSettingsRow + 1, kSettingsColumn,
                   format("NEW  %d", arguments.new_start));
  console.write_at(kSettingsRow + 2, kSettingsColumn,
                   arguments.old_start ? format("OLD  %d", *arguments.old_start)
                                       : std::string("OLD  FIRST LINE"));
  console.write_at(kSettingsRow + 3, kSettingsColumn,
                   format("STEP %d", arguments.step));
}

void draw_screen(Console& console, const std::string& input_name,
                 const std::string& output_name, const Arguments& arguments,
                 TimeOfDay start) {
  draw_frame(console, {"K V - R E N U M", "1.00", kAppeal}, input_name,
             output_name);
  show_settings(console, arguments);
  console.set_colour(kLightCyan);
  console.write_at(kPassOneRow, 1, "PASS ONE - RECORD NUMBER:");
  console.write_at(kPassTwoRow, 1, "PASS TWO - RECORD NUMBER:");
  draw_time_labels(console);
  show_start_time(console, start);
  console.flush();
}

void show_counter(Console& console, int row, std::size_t counter) {
  console.set_colour(kYellow);
  console.write_at(row, kCounterColumn, std::to_string(counter));
  console.flush();
}

// The record as a message shows it: without its line end, and safe.
std::string shown(std::string_view record) {
  if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
  return visible(record);
}

std::string numbering_message(NumberingError error, std::string_view record,
                              const Numbering& numbering,
                              const Arguments& arguments) {
  switch (error) {
    case NumberingError::kLineTooLarge:
      return format("\n%cERROR - LINE NUMBER PAST 65529:\n%s", kBell,
                    shown(record).c_str());
    case NumberingError::kOutOfOrder:
      return format("\n%cERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:\n%s",
                    kBell, shown(record).c_str());
    case NumberingError::kNewNotAbove:
      return format(
          "\n%cERROR - NEW (%d) MUST BE ABOVE %d, THE LAST LINE "
          "BEFORE OLD",
          kBell, arguments.new_start, numbering.last_kept());
    case NumberingError::kPastLastLine:
      return format("\n%cERROR - NEW LINE NUMBERS WOULD PASS 65529 AT:\n%s",
                    kBell, shown(record).c_str());
    case NumberingError::kNone:
      break;
  }
  return "";
}

[[noreturn]] void fail_binary(Console& console) {
  fail_on_bottom_row(console, format("\n%cERROR - BINARY SOURCE FILE - INPUT "
                                     "FILE MUST BE AN ASCII FILE!\n",
                                     kBell));
}

// Pass 1 reads the whole program and keeps its lines for pass 2: the
// output is created only once the numbering is known to be sound, so that
// a refused program leaves the output as it was.
std::vector<std::string> pass_one(Console& console, SourceFile& input,
                                  const std::string& input_name,
                                  Numbering& numbering,
                                  const Arguments& arguments) {
  std::vector<std::string> lines;
  std::string record;
  std::size_t counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first && !record.empty() &&
        static_cast<unsigned char>(record[0]) == kTokenizedMark)
      fail_binary(console);
    if (!is_program_line(record)) continue;
    show_counter(console, kPassOneRow, ++counter);
    const NumberingError error = numbering.add(record);
    if (error != NumberingError::kNone)
      fail_on_bottom_row(
          console, numbering_message(error, record, numbering, arguments));
    lines.push_back(record);
  }
  // A read error must not pass for the end of the program.
  if (input.read_failed())
    fail_on_bottom_row(console, format("\n%cERROR - CAN'T READ %s", kBell,
                                       visible(input_name).c_str()));
  return lines;
}

[[noreturn]] void fail_write(Console& console, const std::string& name) {
  fail_on_bottom_row(console, format("\n%cERROR - CAN'T WRITE %s", kBell,
                                     visible(name).c_str()));
}

void pass_two(Console& console, const std::vector<std::string>& lines,
              Rewriter& rewriter, ResultFile& output,
              const std::string& output_name) {
  std::size_t counter = 0;
  for (const std::string& line : lines) {
    show_counter(console, kPassTwoRow, ++counter);
    if (!output.write(rewriter.rewrite(line))) fail_write(console, output_name);
  }
  if (!output.finish()) fail_write(console, output_name);
}

// The reports scroll up from the bottom row, above the closing line.
void show_end(Console& console, TimeOfDay start, const Numbering& numbering,
              const Rewriter& rewriter) {
  show_stop_time(console, start, time_of_day());
  console.write_at(25, 1, std::string(60, ' '));
  console.move_cursor(25, 1);
  console.set_colour(kYellow);
  for (const std::string& report : rewriter.undefined()) {
    console.write("\n");
    console.error(report);
  }
  console.set_colour(kGreen);
  console.write("\n");
  console.success(format("LINES RENUMBERED: %zu   REFERENCES CHANGED: %zu",
                         numbering.lines_renumbered(),
                         rewriter.references_changed()));
  console.show_cursor();
  console.write("\n");
  console.success("\nNO ERRORS DETECTED");
}

int renum_main(Console& console, std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--version") {
    console.print("kv-renum (KV BASIC tools) " KV_VERSION);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--help") {
    console.print(usage_text());
    return 0;
  }
  const Arguments arguments = check_command_line(console, args);
  const std::string input_name = upper_cased(args[0]);
  const std::string output_name = upper_cased(args[1]);
  SourceFile input;
  if (!input.open(args[0]))
    refuse(console, format("\n%cERROR - CAN'T OPEN %s", kBell,
                           visible(input_name).c_str()));

  const TimeOfDay start = time_of_day();
  draw_screen(console, input_name, output_name, arguments, start);
  Numbering numbering(arguments);
  const std::vector<std::string> lines =
      pass_one(console, input, input_name, numbering, arguments);
  input.close();
  ResultFile output;
  if (!output.create(args[1]))
    fail_on_bottom_row(console, format("\n%cERROR - CAN'T OPEN %s", kBell,
                                       visible(output_name).c_str()));
  Rewriter rewriter(numbering);
  pass_two(console, lines, rewriter, output, output_name);
  show_end(console, start, numbering, rewriter);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, renum_main);
}
