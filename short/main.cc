// KV-SHORT: renames the variables of a BASIC text to X and a hexadecimal
// serial number, to save workspace, and can report old and new names.

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/basic_text.h"
#include "common/driver.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "common/worker_threads.h"
#include "short/batched_passes.h"
#include "short/name_table.h"
#include "short/print_spooler.h"
#include "short/rename_pass.h"
#include "short/report.h"

namespace {

using namespace kv;
using namespace kv::short_names;

const char* const kUsage[] = {
    "\n\nUsage is:   kv-short  [path]infile  [path]outfile  [path]report",
    "\n      or:   kv-short  --to=DIR  FILE...",
    "\n      or:   kv-short  --in-place [--backup=SUFFIX]  FILE...",
    "\n      or:   kv-short  --check  FILE...",
    "\n\nWhere [path]infile is the input file, - for standard input,",
    "\n      [path]outfile is the output file, - for standard output,",
    "\n      [path]report is the report file (optional, not with FILE...),",
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,",
    "\n      --in-place will replace each FILE by its output; with --backup the",
    "\n                 old FILE is kept under its name followed by SUFFIX,",
    "\n      --check will write nothing, and return 1 if any FILE would change,",
    "\n      -q or --quiet will show no status screen, progress or success line,",
    "\n      -h or --help will show this text, --version the version.",
    "\n\nThis program will re-name variables in a BASIC program to produce a "
    "savings",
    "\nin compiler or interpreter workspace.",
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24.",
    "\n       2) Input file MUST be an ASCII file! Line numbers in file are "
    "optional.",
    "\n       3) If disk space is low and you want a report, use 'LPT1' for "
    "report.",
    "\n       4) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       5) Disk free space should be 1x input file size (with no "
    "report).",
    "\n\nThe full manual: man kv-short",
};

const ProgramText kShort = {
    .name = "KV-SHORT",
    .version = "1.00",
    .frame = {"K V - S H O R T", kCommonAppeal},
    .usage_title =
        "\n            KV-SHORT version %s - BASIC Variable Renaming utility",
    .usage = kUsage,
    .messages = shared_messages(
        "\n%cToo many arguments - type 'kv-short --help' for info"),
    .temporary_name = "$$kvshrt.$$$",
    .most_arguments = 3,
    .most_files = 3,
    .printer_name = kPrinterName,
    .screen = &kShortScreen,
    .closing = {.from_row_24 = true, .blank_line = true},
};

// The report goes to a file, written whole like the output, or through the
// spooler to the printer.
class Report {
 public:
  explicit Report(const char* temporary_name) : file_(temporary_name) {}
  void open(Run& run, const FileName& name) {
    if (!run.is_printer(name)) {
      run.create_output(file_, name);
      return;
    }
    printer_ = std::make_unique<PrintSpooler>();
    if (!printer_->start()) run.refuse_to_open(name);
  }
  bool write(std::string_view text) {
    return printer_ ? printer_->write(text) : file_.write(text);
  }
  bool finish() { return printer_ ? printer_->finish() : file_.finish(); }
  bool prepare_replacement() {
    return printer_ ? true : file_.prepare_replacement();
  }
  bool take_place() { return printer_ ? true : file_.take_place(); }
  int error() const { return printer_ ? 0 : file_.error(); }

 private:
  WholeFile file_;
  std::unique_ptr<PrintSpooler> printer_;
};

void draw_screen(Run& run, const FileName* report) {
  run.screen().show_initializing();
  run.draw_screen([&] {
    run.screen().show_report_name(report != nullptr ? &report->shown : nullptr);
  });
}

// Pass one: every variable name of the program, and the type declarations
// that decide which of them may be renamed.  The first record is looked at
// as it is read, before any work is given out.
ProgramNames scan_names(Run& run, TwoPassInput& input) {
  bool first = true;
  const auto read = [&](std::string_view& record) {
    if (!input.read_record(record)) return false;
    if (first) run.check_saved_form(record);
    first = false;
    return true;
  };
  ProgramNames found = scan_program(
      read,
      [&](std::uint64_t records) {
        run.screen().show_counter(1, static_cast<long>(records));
      },
      {}, input);
  if (input.read_failed()) run.fail_to_read(run.file(0), input.error());
  run.screen().end_of_pass();
  return found;
}

// Pass two: the program again, with the new names.
void rename_names(Run& run, TwoPassInput& input, WholeFile& output,
                  const RenameMap& renames) {
  run.screen().clear_bottom_row();  // the credit line
  if (input.had_byte_order_mark()) output.write(kByteOrderMark);
  const auto read = [&](std::string_view& record) {
    return input.read_record(record);
  };
  rename_program(
      read, renames, output.line_end(),
      [&](std::uint64_t records, std::string_view text) {
        run.screen().show_counter(2, static_cast<long>(records));
        if (!output.write_file_text(text))
          run.fail_to_write(run.file(1), output.error());
      },
      {}, input);
  if (input.read_failed()) run.fail_to_read(run.file(0), input.error());
  run.screen().end_of_pass();
}

void write_report(Run& run, Report& report, const std::vector<Renaming>& plan) {
  const FileName& name = run.file(2);
  run.screen().show_writing_report();
  const ReportHeader header{run.file(0).shown, run.file(1).shown,
                            run.is_printer(name)};
  if (!report.write(format_report(header, plan)) || !report.finish())
    run.fail_to_write(name, report.error());
}

// Both results take their places only when both are complete, and
// together: what can fail is done for both before either target changes,
// and no interrupt comes between the two.
void replace_both(Run& run, WholeFile& output, Report* report) {
  // Alone, the output takes its place as every result does (and in a
  // batch waits for its turn, which it must not do with interrupts held).
  if (report == nullptr) {
    if (!output.replace()) run.fail_to_write(run.file(1), output.error());
    return;
  }
  if (!output.prepare_replacement())
    run.fail_to_write(run.file(1), output.error());
  if (report != nullptr && !report->prepare_replacement())
    run.fail_to_write(run.file(2), report->error());
  const InterruptsHeld held;
  if (!output.take_place()) run.fail_to_write(run.file(1), output.error());
  if (report != nullptr && !report->take_place())
    run.fail_to_write(run.file(2), report->error());
}

int short_main(Run& run) {
  const bool with_report = run.files().size() == 3;
  TwoPassInput input;
  run.open_input(input, run.file(0));
  WholeFile output(run.text().temporary_name);
  run.create_output(output, run.file(1));
  Report report(run.text().temporary_name);
  if (with_report) report.open(run, run.file(2));

  draw_screen(run, with_report ? &run.file(2) : nullptr);
  ProgramNames found = scan_names(run, input);
  // The report's list of names is made only for a report.
  const std::vector<Renaming> plan =
      with_report ? found.plan() : std::vector<Renaming>{};
  const RenameMap renames = std::move(found).renames();
  if (!input.start_second_pass()) run.fail_to_open(run.file(0));
  rename_names(run, input, output, renames);
  input.close();
  if (!output.finish()) run.fail_to_write(run.file(1), output.error());
  if (with_report) write_report(run, report, plan);
  replace_both(run, output, with_report ? &report : nullptr);
  return run.finish();
}

// Beside the batches, the name table and its index grow by doubling, and
// each grown copy of a large one was mapped afresh and its old copy
// unmapped, so that every page of each copy was a page fault.  Kept in the
// heap, a freed copy's pages serve the next allocations; heap growth by a
// larger step saves further faults.  What is in use stays the same (the
// most resident memory alike); measured on 100,000 lines with 100,000
// names, a third fewer page faults and about a tenth less time.
void keep_freed_memory_for_reuse() {
  keep_freed_memory_in_heap();
  mallopt(M_TOP_PAD, kLargestHeapBlock);
}

}  // namespace

int main(int argc, char** argv) {
  keep_freed_memory_for_reuse();
  return kv::run_program(argc, argv, kShort, short_main);
}
