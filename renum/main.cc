// KV-RENUM: renumbers a BASIC program in an even sequence from a given line
// on, and changes every reference to a renumbered line to match.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"
#include "common/driver.h"
#include "common/files.h"
#include "common/text.h"
#include "common/whole_file.h"
#include "renum/arguments.h"
#include "renum/numbering.h"
#include "renum/rewrite.h"

namespace {

using namespace kv;
using namespace kv::renum;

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

const ProgramText kRenum = {
    .name = "KV-RENUM",
    .frame = {"K V - R E N U M", "1.00",
              "A line that something jumps to is still reached: if one is "
              "not, send it in."},
    .usage = kUsage,
    .messages =
        shared_messages("\n%cToo many arguments - type 'KV-RENUM ?' for info"),
    .most_arguments = 3,
    .most_files = 2,
};

// KV-RENUM's own messages.
constexpr const char* kNotNumbers =
    "\n%cERROR - NEW, OLD AND STEP MUST BE NUMBERS FROM 0 TO 65529 - Type "
    "'KV-RENUM ?' for info";
constexpr const char* kZeroStep = "\n%cERROR - STEP MUST NOT BE 0";
constexpr const char* kLineTooLarge = "\n%cERROR - LINE NUMBER PAST 65529:\n%s";
constexpr const char* kOutOfOrder =
    "\n%cERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:\n%s";
constexpr const char* kNewNotAbove =
    "\n%cERROR - NEW (%d) MUST BE ABOVE %d, THE LAST LINE BEFORE OLD";
constexpr const char* kPastLastLine =
    "\n%cERROR - NEW LINE NUMBERS WOULD PASS 65529 AT:\n%s";
constexpr const char* kSummary =
    "LINES RENUMBERED: %zu   REFERENCES CHANGED: %zu";

// The temporary file that becomes the output, in the output's directory.
constexpr char kTemporaryName[] = "$$kvrenm.$$$";

constexpr int kSettingsRow = 19, kSettingsColumn = 66;
constexpr int kPassOneRow = 23, kPassTwoRow = 24, kCounterColumn = 27;

Arguments parse_number_field(Run& run) {
  Arguments arguments;
  if (run.args().size() < 3) return arguments;
  switch (parse_arguments(run.args()[2], arguments)) {
    case ArgumentError::kNone:
      break;
    case ArgumentError::kNotANumber:
      run.refuse(run.message(kNotNumbers));
    case ArgumentError::kZeroStep:
      run.refuse(run.message(kZeroStep));
  }
  return arguments;
}

// The output is written whole or not at all: through a temporary file that
// takes its place at the end, so that a refused or failed run leaves an
// existing output as it was.  A new name is created, empty, at the start,
// as every program of the suite creates its output.
void open_output(Run& run, WholeFile& output) {
  const FileName& name = run.file(1);
  if (!locate_target(name.typed)) {
    ResultFile created;
    if (!created.create_new(name.typed) || !created.close())
      run.refuse_to_open(name);
  }
  if (!output.open(name.typed)) run.refuse_to_open(name);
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

// The status screen, drawn here rather than by the skeleton: the reports
// of pass 2 scroll the screen, so the stop time must be shown before them,
// and the closing line after them.
TimeOfDay draw_screen(Run& run, const Arguments& arguments) {
  Console& console = run.console();
  draw_frame(console, kRenum.frame, run.file(0).shown, run.file(1).shown);
  show_settings(console, arguments);
  console.set_colour(kLightCyan);
  console.write_at(kPassOneRow, 1, "PASS ONE - RECORD NUMBER:");
  console.write_at(kPassTwoRow, 1, "PASS TWO - RECORD NUMBER:");
  draw_time_labels(console);
  const TimeOfDay start = time_of_day();
  show_start_time(console, start);
  console.flush();
  return start;
}

void show_counter(Console& console, int row, std::size_t counter) {
  console.set_colour(kYellow);
  console.write_at(row, kCounterColumn, std::to_string(counter));
  console.flush();
}

// The record as a message shows it: without its line end.
std::string shown(std::string_view record) {
  if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
  return std::string(record);
}

[[noreturn]] void refuse_numbering(Run& run, NumberingError error,
                                   std::string_view record,
                                   const Numbering& numbering,
                                   const Arguments& arguments) {
  switch (error) {
    case NumberingError::kLineTooLarge:
      run.fail(run.message(kLineTooLarge, shown(record)));
    case NumberingError::kOutOfOrder:
      run.fail(run.message(kOutOfOrder, shown(record)));
    case NumberingError::kNewNotAbove:
      run.fail(kv::format(kNewNotAbove, '\a', arguments.new_start,
                          numbering.last_kept()));
    case NumberingError::kPastLastLine:
    case NumberingError::kNone:
      break;
  }
  run.fail(run.message(kPastLastLine, shown(record)));
}

// Pass 1 reads the whole program and keeps its lines, so that pass 2
// rewrites exactly the lines that were numbered, whatever the input is.
std::vector<std::string> pass_one(Run& run, SourceFile& input,
                                  Numbering& numbering,
                                  const Arguments& arguments) {
  std::vector<std::string> lines;
  std::string record;
  std::size_t counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first && is_tokenized(record)) run.fail_binary_source();
    if (!is_program_line(record)) continue;
    show_counter(run.console(), kPassOneRow, ++counter);
    const NumberingError error = numbering.add(record);
    if (error != NumberingError::kNone)
      refuse_numbering(run, error, record, numbering, arguments);
    lines.push_back(record);
  }
  if (input.read_failed()) run.fail_to_read(run.file(0));
  return lines;
}

void pass_two(Run& run, const std::vector<std::string>& lines,
              Rewriter& rewriter, WholeFile& output) {
  std::size_t counter = 0;
  for (const std::string& line : lines) {
    show_counter(run.console(), kPassTwoRow, ++counter);
    if (!output.write(rewriter.rewrite(line))) run.fail_to_write(run.file(1));
  }
  if (!output.commit()) run.fail_to_write(run.file(1));
}

// The reports scroll up from the bottom row, above the summary and the
// closing line.  In plain mode the reports go to standard error and the
// summary is not shown: a successful run of every program of the suite
// writes its closing line alone.
int show_end(Console& console, TimeOfDay start, const Numbering& numbering,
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
  console.write(format(kSummary, numbering.lines_renumbered(),
                       rewriter.references_changed()));
  console.show_cursor();
  console.write("\n");
  console.print("\nNO ERRORS DETECTED");
  return 0;
}

int renum_main(Run& run) {
  const Arguments arguments = parse_number_field(run);
  SourceFile input;
  run.open_input(input, run.file(0));
  WholeFile output(kTemporaryName);
  open_output(run, output);

  const TimeOfDay start = draw_screen(run, arguments);
  Numbering numbering(arguments);
  const std::vector<std::string> lines =
      pass_one(run, input, numbering, arguments);
  input.close();
  Rewriter rewriter(numbering);
  pass_two(run, lines, rewriter, output);
  return show_end(run.console(), start, numbering, rewriter);
}

// Asked for, the usage text and the version are no error.
int first_answers(Console& console, std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::string usage;
    for (const char* line : kUsage) usage += line;
    console.print(usage);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    console.print("kv-renum (KV BASIC tools) " KV_VERSION);
    return 0;
  }
  Run run(console, kRenum, args);
  return renum_main(run);
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_process(argc, argv, first_answers);
}
