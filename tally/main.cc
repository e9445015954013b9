// KV-TALLY: gives every un-numbered line of a BASIC text a number again,
// one more than the line before it, and stops when the numbers do not rise.

#include <string>

#include "common/basic_text.h"
#include "common/driver.h"
#include "common/files.h"
#include "common/text.h"
#include "tally/tally.h"

namespace {

using namespace kv;

const char* const kUsage[] = {
    "\n            KV-TALLY version 2.00 - BASIC Re-numbering utility pgm.",
    "\n\nUsage is:   KV-TALLY  [d:][path]infile  [d:][path]outfile",
    "\n\nWhere [d:][path]infile is the input file,",
    "\n      [d:][path]outfile is the output file,",
    "\n\nThis program will re-number a BASIC program that was Un-Numbered by "
    "KV-PLAIN.",
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS and 128K RAM are "
    "required.",
    "\n       2) Input file MUST be an ASCII file!",
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       4) Disk free space should be at approximately 1x input file size "
    "+ 10%\n\n\n",
};

const ProgramText kTally = {
    .name = "KV-TALLY",
    .frame = {"K V - T A L L Y", "2.00", kCommonAppeal},
    .usage = kUsage,
    .messages =
        shared_messages("\n%cToo many arguments - type 'KV-TALLY ?' for info"),
    .most_arguments = 2,
    .most_files = 2,
    .closing = {.bottom_row_blanks = 60, .blank_line = true},
};

// KV-TALLY's own messages.
constexpr const char* kNoBlank = "\n%cERROR ENCOUNTERED:\n%s";
constexpr const char* kOutOfOrder =
    "%cCAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
    "LINE:\n\n%s\n";

constexpr int kCounterRow = 23, kCounterColumn = 27;

[[noreturn]] void fail_no_blank(Run& run, const std::string& record) {
  Console& console = run.console();
  console.set_colour(kGreen);
  console.write_at(25, 1, std::string(71, ' '));
  console.error(run.message(kNoBlank, record));
  console.show_cursor();
  end_run(1);
}

[[noreturn]] void fail_out_of_order(Run& run, const std::string& record) {
  Console& console = run.console();
  console.set_colour(kGreen);
  console.show_cursor();
  console.move_cursor(25, 1);
  run.refuse(run.message(kOutOfOrder, record));
}

void renumber(Run& run, SourceFile& input, ResultFile& output) {
  Console& console = run.console();
  tally::Renumberer renumberer;
  std::string record, numbered;
  long counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first && is_tokenized(record)) run.fail_binary_source();
    if (is_empty_record(record)) continue;
    const tally::Outcome outcome = renumberer.number(record, numbered);
    console.write_at(kCounterRow, kCounterColumn, std::to_string(++counter));
    console.flush();
    if (outcome == tally::Outcome::kNoBlank) fail_no_blank(run, record);
    if (outcome == tally::Outcome::kOutOfOrder) fail_out_of_order(run, record);
    if (!output.write(numbered)) run.fail_to_write(run.file(1));
  }
  if (input.read_failed()) run.fail_to_read(run.file(0));
}

int tally_main(Run& run) {
  SourceFile input;
  run.open_input(input, run.file(0));
  ResultFile output;
  run.create_output(output, run.file(1));

  run.draw_screen([&] {
    run.console().set_colour(kLightCyan);
    run.console().write_at(kCounterRow, 1, "PROCESSING RECORD NUMBER: ");
  });
  renumber(run, input, output);
  input.close();
  if (!output.finish()) run.fail_to_write(run.file(1));
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, kTally, tally_main);
}
