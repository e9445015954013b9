// KV-RENUM: renumbers a BASIC program in an even sequence from a given line
// on, and changes every reference to a renumbered line to match.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"
#include "common/driver.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "renum/arguments.h"
#include "renum/numbering.h"
#include "renum/rewrite.h"

namespace {

using namespace kv;
using namespace kv::renum;

const char* const kUsage[] = {
    "\n            KV BASIC tools, 2026, free software, MIT licence",
    "\n\nUsage is: kv-renum  [path]infile  [path]outfile  [new[,old[,step]]]",
    "\n      or: kv-renum  --to=DIR  [new[,old[,step]]]  FILE...",
    "\n      or: kv-renum  --in-place [--backup=SUFFIX]  [new[,old[,step]]]  "
    "FILE...",
    "\n      or: kv-renum  --check  [new[,old[,step]]]  FILE...",
    "\n\nWhere [path]infile is the input file, - for standard input,",
    "\n      [path]outfile is the output file, - for standard output,",
    "\n      new  is the first new line number (default 10),",
    "\n      old  is the first line renumbered (default the first line),",
    "\n      step is the step between new numbers (default 10),",
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,",
    "\n      --in-place will replace each FILE by its output; with --backup the",
    "\n                 old FILE is kept under its name followed by SUFFIX,",
    "\n      --check will write nothing, and return 1 if any FILE would change,",
    "\n      -q or --quiet will show no status screen, progress or success line,",
    "\n      -h or --help will show this text, --version the version.",
    "\n\nThis program will renumber a BASIC program and change every GOTO, "
    "GOSUB,",
    "\nTHEN, ELSE, RESTORE, RESUME, RETURN, RUN and ERL number to match. "
    "Lines",
    "\nwithout a number are numbered in the same sequence.",
    "\n\nNOTES: 1) Input file MUST be an ASCII file!",
    "\n       2) Lines before old keep their numbers; new must be above them.",
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       4) Disk free space should be 1x input file size + 10%",
    "\n\nThe full manual: man kv-renum\n\n\n",
};

// In the batch forms the numbers come before the files: an argument of
// digits, commas and blanks alone is taken for them.
bool looks_like_numbers(std::string_view argument) {
  return !argument.empty() &&
         argument.find_first_not_of("0123456789, ") == std::string_view::npos;
}

const ProgramText kRenum = {
    .name = "KV-RENUM",
    .version = "1.00",
    .frame = {"K V - R E N U M",
              "A line that something jumps to is still reached: if one is "
              "not, send it in."},
    .usage_title =
        "\n            KV-RENUM version %s - BASIC Renumbering utility",
    .usage = kUsage,
    .messages = shared_messages(
        "\n%cToo many arguments - type 'kv-renum --help' for info"),
    .temporary_name = "$$kvrenm.$$$",
    .most_arguments = 3,
    .most_files = 2,
    .screen = &kRenumScreen,
    // The summary on row 25 stays, with the reports below it.
    .closing = {.from_row_24 = true, .blank_line = true},
    .own_arguments = {.looks_like = looks_like_numbers, .most = 1},
};

// KV-RENUM's own messages.
constexpr const char* kNotNumbers =
    "\n%cERROR - NEW, OLD AND STEP MUST BE NUMBERS FROM 0 TO 65529 - type "
    "'kv-renum --help' for info";
constexpr const char* kZeroStep = "\n%cERROR - STEP MUST NOT BE 0";
constexpr const char* kLineTooLarge = "\n%cERROR - LINE NUMBER PAST 65529:\n%s";
constexpr const char* kOutOfOrder =
    "\n%cERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:\n%s";
constexpr const char* kNewNotAbove =
    "\n%cERROR - NEW (%d) MUST BE ABOVE %d, THE LAST LINE BEFORE OLD";
constexpr const char* kPastLastLine =
    "\n%cERROR - NEW LINE NUMBERS WOULD PASS 65529 AT:\n%s";
constexpr const char* kLineTooLong =
    "\n%cERROR - RENUMBERED LINE WOULD PASS 255 CHARACTERS, THE LONGEST BASIC "
    "LOADS - TRY A SMALLER NEW OR STEP:\n%s";
constexpr const char* kSummary =
    "LINES RENUMBERED: %zu   REFERENCES CHANGED: %zu";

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

// What the run was asked for, as the screen lists it.
std::vector<std::string> settings(const Arguments& arguments) {
  return {format("NEW  %d", arguments.new_start),
          arguments.old_start ? format("OLD  %d", *arguments.old_start)
                              : std::string("OLD  FIRST LINE"),
          format("STEP %d", arguments.step)};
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

// What pass 1 learns of the input and keeps for pass 2.
struct Program {
  std::vector<std::string> lines;
  bool byte_order_mark = false;
};

// Pass 1 reads the whole program and keeps its lines, so that pass 2
// rewrites exactly the lines that were numbered, whatever the input is.
Program pass_one(Run& run, TwoPassInput& input, Numbering& numbering,
                 const Arguments& arguments) {
  Program program;
  std::string record;
  std::size_t counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first) run.check_saved_form(record);
    drop_leading_carriage_returns(record);
    if (!is_program_line(record)) continue;
    run.screen().show_counter(1, static_cast<long>(++counter));
    const NumberingError error = numbering.add(record);
    if (error != NumberingError::kNone)
      refuse_numbering(run, error, record, numbering, arguments);
    program.lines.push_back(record);
  }
  if (input.read_failed()) run.fail_to_read(run.file(0), input.error());
  run.screen().end_of_pass();
  program.byte_order_mark = input.had_byte_order_mark();
  return program;
}

void pass_two(Run& run, const Program& program, Rewriter& rewriter,
              WholeFile& output) {
  if (program.byte_order_mark) output.write(kByteOrderMark);
  std::size_t counter = 0;
  for (const std::string& line : program.lines) {
    run.screen().show_counter(2, static_cast<long>(++counter));
    const std::string rewritten = rewriter.rewrite(line);
    // The interpreter would load such a line only in part.
    if (grows_past_longest_line(line, rewritten))
      run.fail(run.message(kLineTooLong, shown(line)));
    if (!output.write(rewritten))
      run.fail_to_write(run.file(1), output.error());
  }
  run.screen().end_of_pass();
  if (!output.commit()) run.fail_to_write(run.file(1), output.error());
}

// The summary takes the credit line's place on the screen, and in plain
// mode goes where the closing line goes, before it.  The reports scroll up
// above the closing line, or in plain mode go to standard error, one a
// line, as one message that begins with a line end as every message does.
void show_results(Run& run, const Numbering& numbering,
                  const Rewriter& rewriter) {
  run.show_summary(format(kSummary, numbering.lines_renumbered(),
                          rewriter.references_changed()));
  std::string reports;
  for (const std::string& report : rewriter.reports()) reports += "\n" + report;
  if (!reports.empty()) run.warn(reports);
}

int renum_main(Run& run) {
  const Arguments arguments = parse_number_field(run);
  TwoPassInput input(TwoPassInput::Passes::kOne);
  run.open_input(input, run.file(0));
  WholeFile output(run.text().temporary_name);
  run.create_output(output, run.file(1));

  run.draw_screen([&] { run.screen().show_settings(settings(arguments)); });
  Numbering numbering(arguments);
  const Program program = pass_one(run, input, numbering, arguments);
  input.close();
  Rewriter rewriter(numbering);
  pass_two(run, program, rewriter, output);
  show_results(run, numbering, rewriter);
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, kRenum, renum_main);
}
