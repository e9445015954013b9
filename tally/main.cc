// KV-TALLY: gives every un-numbered line of a BASIC text a number again,
// one more than the line before it, and stops when the numbers do not rise.

#include <string>

#include "common/basic_text.h"
#include "common/record_batch.h"
#include "common/driver.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "tally/tally.h"

namespace {

using namespace kv;

const char* const kUsage[] = {
    "\n\nUsage is:   kv-tally  [path]infile  [path]outfile",
    "\n      or:   kv-tally  --to=DIR  FILE...",
    "\n      or:   kv-tally  --in-place [--backup=SUFFIX]  FILE...",
    "\n      or:   kv-tally  --check  FILE...",
    "\n\nWhere [path]infile is the input file, - for standard input,",
    "\n      [path]outfile is the output file, - for standard output,",
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,",
    "\n      --in-place will replace each FILE by its output; with --backup the",
    "\n                 old FILE is kept under its name followed by SUFFIX,",
    "\n      --check will write nothing, and return 1 if any FILE would change,",
    "\n      -q or --quiet will show no status screen, progress or success line,",
    "\n      -h or --help will show this text, --version the version.",
    "\n\nThis program will re-number a BASIC program that was Un-Numbered by "
    "KV-PLAIN.",
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24.",
    "\n       2) Input file MUST be an ASCII file!",
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       4) Disk free space should be at approximately 1x input file size "
    "+ 10%",
    "\n\nThe full manual: man kv-tally\n\n\n",
};

const ProgramText kTally = {
    .name = "KV-TALLY",
    .version = "2.00",
    .frame = {"K V - T A L L Y", kCommonAppeal},
    .usage_title =
        "\n            KV-TALLY version %s - BASIC Re-numbering utility pgm.",
    .usage = kUsage,
    .messages = shared_messages(
        "\n%cToo many arguments - type 'kv-tally --help' for info"),
    .temporary_name = "$$kvtaly.$$$",
    .most_arguments = 2,
    .most_files = 2,
    .screen = &kTallyScreen,
    .closing = {.clear_bottom_row = true, .blank_line = true},
};

// KV-TALLY's own messages.
constexpr const char* kNumberAlone = "\n%cERROR ENCOUNTERED:\n%s";
constexpr const char* kOutOfOrder =
    "%cCAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
    "LINE:\n\n%s\n";
constexpr const char* kPastLastLine =
    "%cCAN'T RENUMBER - NUMBER WOULD PASS 65529, THE LAST LINE BASIC TAKES, "
    "AT THIS LINE:\n\n%s\n";
constexpr const char* kNumberedPast =
    "%cCAN'T RENUMBER - LINE NUMBER PAST 65529, THE LAST LINE BASIC TAKES, "
    "AT THIS LINE:\n\n%s\n";
constexpr const char* kTooLarge =
    "%cCAN'T RENUMBER - LINE NUMBER TOO LARGE TO HOLD AT THIS LINE:\n\n%s\n";

[[noreturn]] void fail_number_alone(Run& run, const std::string& record) {
  run.screen().clear_bottom_row();
  run.fail(run.message(kNumberAlone, record));
}

[[noreturn]] void refuse_record(Run& run, const tally::Numbered& numbered) {
  const std::string record(numbered.record);
  switch (numbered.outcome) {
    case tally::Outcome::kNumberAlone:
      fail_number_alone(run, record);
    case tally::Outcome::kOutOfOrder:
      run.fail(run.message(kOutOfOrder, record));
    case tally::Outcome::kPastLastLine:
      run.fail(run.message(kPastLastLine, record));
    case tally::Outcome::kNumberedPast:
      run.fail(run.message(kNumberedPast, record));
    case tally::Outcome::kWritten:
    case tally::Outcome::kDropped:
    case tally::Outcome::kTooLarge:
      break;
  }
  run.fail(run.message(kTooLarge, record));
}

// One record, the way that every record can take.
void number_record(Run& run, tally::Renumberer& renumberer,
                   std::string_view record, WholeFile& output, long& counter) {
  const tally::Numbered numbered = renumberer.number(record);
  if (numbered.outcome == tally::Outcome::kDropped) return;
  run.screen().show_counter(1, ++counter);
  if (numbered.outcome != tally::Outcome::kWritten)
    refuse_record(run, numbered);
  if (!output.write_record(numbered.number) ||
      !output.write_record(numbered.text))
    run.fail_to_write(run.file(1), output.error());
}

// The bytes of whole lines read at once, and the room for their text:
// large enough that a read and a write cost nothing beside the lines,
// small enough to stay in the processor's cache.
constexpr std::size_t kLinesAtOnce = 64 * 1024;
constexpr std::size_t kPlainTextRoom = 2 * kLinesAtOnce;

// The rest of the input, read in the bytes of whole lines: the plain
// lines (most of them) go into one text in the result file's form, written
// at once, and each other record the way of every record, behind the text
// before it.  The screen's counter moves on at each such record and at
// each write: on a failed write it may show up to the lines read at once
// beyond the record that failed.
void number_lines(Run& run, tally::Renumberer& renumberer, TwoPassInput& input,
                  WholeFile& output, long& counter) {
  RecordBatch lines;
  tally::PlainText plain{.room = std::string(kPlainTextRoom, '\0'),
                         .line_end = output.line_end()};
  const auto write_plain = [&] {
    run.screen().show_counter(1, counter);
    if (!output.write_file_text(plain.text()))
      run.fail_to_write(run.file(1), output.error());
    plain.used = 0;
  };
  bool ends_data = false;
  while (input.read_lines(lines, kLinesAtOnce, ends_data)) {
    tally::number_lines(renumberer, lines.data(), lines.bytes(), plain,
                        counter, write_plain, [&](std::string_view record) {
                          number_record(run, renumberer, record, output,
                                        counter);
                        });
    write_plain();
    lines.reuse(0);
  }
}

void renumber(Run& run, TwoPassInput& input, WholeFile& output) {
  tally::Renumberer renumberer;
  long counter = 0;
  std::string_view record;
  if (input.read_record(record)) {
    run.check_saved_form(record);
    if (input.had_byte_order_mark()) output.write(kByteOrderMark);
    number_record(run, renumberer, record, output, counter);
  }
  while (!input.reads_lines() && input.read_record(record))
    number_record(run, renumberer, record, output, counter);
  if (input.reads_lines())
    number_lines(run, renumberer, input, output, counter);
  if (input.read_failed()) run.fail_to_read(run.file(0), input.error());
  run.screen().end_of_pass();
}

int tally_main(Run& run) {
  TwoPassInput input(TwoPassInput::Passes::kOne);
  run.open_input(input, run.file(0));
  WholeFile output(run.text().temporary_name);
  run.create_output(output, run.file(1));

  run.draw_screen();
  renumber(run, input, output);
  input.close();
  if (!output.commit()) run.fail_to_write(run.file(1), output.error());
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, kTally, tally_main);
}
