// KV-TALLY: gives every un-numbered line of a BASIC text a number again,
// one more than the line before it, and stops when the numbers do not rise.

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "common/frame.h"
#include "common/program.h"
#include "common/text.h"
#include "tally/tally.h"

namespace {

using namespace kv;

constexpr char kBell = 7;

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

void check_command_line(Console& console,
                        const std::vector<std::string>& args) {
  if (args.size() < 2) show_usage(console, kUsage);
  if (args.size() > 2)
    refuse(
        console,
        format("\n%cToo many arguments - type 'KV-TALLY ?' for info", kBell));
  // Opening the output would empty the input if both were one file.
  if (upper_cased(args[0]) == upper_cased(args[1]) ||
      same_file(args[0], args[1]))
    refuse(console, format("\n%cDuplicate file names not allowed", kBell));
}

void draw_screen(Console& console, const std::string& input_name,
                 const std::string& output_name, TimeOfDay start) {
  console.hide_cursor();
  draw_frame(console, {"K V - T A L L Y", "2.00", kCommonAppeal}, input_name,
             output_name);
  console.set_colour(kLightCyan);
  console.write_at(23, 1, "PROCESSING RECORD NUMBER: ");
  draw_time_labels(console);
  show_start_time(console, start);
  console.flush();
}

// The failures of the record loop end on the bottom row, in green.
[[noreturn]] void fail_binary(Console& console) {
  console.set_colour(kGreen);
  console.show_cursor();
  console.write_at(25, 1, std::string(73, ' '));
  refuse(console, format("\n%cERROR - BINARY SOURCE FILE - INPUT FILE MUST BE "
                         "AN ASCII FILE!\n",
                         kBell));
}

[[noreturn]] void fail_no_blank(Console& console, const std::string& record) {
  console.set_colour(kGreen);
  console.write_at(25, 1, std::string(71, ' '));
  console.error(
      format("\n%cERROR ENCOUNTERED:\n%s", kBell, visible(record).c_str()));
  console.show_cursor();
  end_run(1);
}

[[noreturn]] void fail_out_of_order(Console& console,
                                    const std::string& record) {
  console.set_colour(kGreen);
  console.show_cursor();
  console.move_cursor(25, 1);
  refuse(console,
         format("%cCAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR "
                "TO THIS LINE:\n\n%s\n",
                kBell, visible(record).c_str()));
}

[[noreturn]] void fail_write(Console& console, const std::string& name) {
  fail_on_bottom_row(
      console, format("\n%cCan't write %s", kBell, visible(name).c_str()));
}

// A read error must not pass for the end of the program: the output would
// lack its rest and the run would report success.
[[noreturn]] void fail_read(Console& console, const std::string& name) {
  fail_on_bottom_row(console,
                     format("\n%cCan't read %s", kBell, visible(name).c_str()));
}

void renumber(Console& console, SourceFile& input, ResultFile& output,
              const std::string& output_name) {
  tally::Renumberer renumberer;
  std::string record, numbered;
  long counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first && static_cast<unsigned char>(record[0]) == kTokenizedMark)
      fail_binary(console);
    if (tally::is_empty_record(record)) continue;
    const tally::Outcome outcome = renumberer.number(record, numbered);
    console.write_at(23, 27, std::to_string(++counter));
    console.flush();
    if (outcome == tally::Outcome::kNoBlank) fail_no_blank(console, record);
    if (outcome == tally::Outcome::kOutOfOrder)
      fail_out_of_order(console, record);
    if (!output.write(numbered)) fail_write(console, output_name);
  }
}

int tally_main(Console& console, std::vector<std::string>& args) {
  check_command_line(console, args);
  const std::string input_name = upper_cased(args[0]);
  const std::string output_name = upper_cased(args[1]);
  SourceFile input;
  if (!input.open(args[0]))
    refuse(console,
           format("\n%cCan't open %s", kBell, visible(input_name).c_str()));
  ResultFile output;
  if (!output.create(args[1]))
    refuse(console,
           format("\n%cCan't open %s", kBell, visible(output_name).c_str()));

  const TimeOfDay start = time_of_day();
  draw_screen(console, input_name, output_name, start);
  renumber(console, input, output, output_name);
  if (input.read_failed()) fail_read(console, input_name);
  input.close();
  if (!output.finish()) fail_write(console, output_name);

  show_stop_time(console, start, time_of_day());
  console.write_at(25, 1, std::string(60, ' '));
  console.set_colour(kGreen);
  console.show_cursor();
  console.write("\n");
  console.success("\nNO ERRORS DETECTED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, tally_main);
}
