// KV-SHORT: renames the variables of a BASIC text to X and a hexadecimal
// serial number, to save workspace, and can report old and new names.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "common/frame.h"
#include "common/program.h"
#include "common/text.h"
#include "short/name_scan.h"
#include "short/name_table.h"
#include "short/print_spooler.h"
#include "short/rename_pass.h"
#include "short/report.h"

namespace {

using namespace kv;
using namespace kv::short_names;

constexpr char kBell = 7;

const char* const kUsage[] = {
    "\n            KV-SHORT version 1.00 - BASIC Variable Renaming utility",
    "\n\nUsage is:   KV-SHORT  [d:][path]infile  [d:][path]outfile  "
    "[d:][path]report",
    "\n\nWhere [d:][path]infile is the input file,",
    "\n      [d:][path]outfile is the output file,",
    "\n      [d:][path]report is the report file (optional).",
    "\n\nThis program will re-name variables in a BASIC program to produce a "
    "savings",
    "\nin compiler or interpreter workspace.",
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS and 128K RAM are "
    "required.",
    "\n       2) Input file MUST be an ASCII file! Line numbers in file are "
    "optional.",
    "\n       3) If disk space is low and you want a report, use 'LPT1' for "
    "report.",
    "\n       4) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       5) Disk free space should be 1x input file size (with no "
    "report).",
};

// A file as the user typed its name (for opening) and as it is shown.
struct FileName {
  std::string typed;
  std::string shown;  // upper case
};

FileName file_name(const std::string& typed) {
  return {typed, upper_cased(typed)};
}

[[noreturn]] void refuse_to_open(Console& console, const FileName& name) {
  refuse(console,
         format("\n%cCan't open %s", kBell, visible(name.shown).c_str()));
}

bool is_printer(const FileName& name) { return is_printer_name(name.shown); }

// The directory part of a path and its last name.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether two names would create one file: the output and the report do
// not exist yet when they are compared.
bool same_new_file(const std::string& a, const std::string& b) {
  const auto [dir_a, name_a] = split_path(a);
  const auto [dir_b, name_b] = split_path(b);
  return !name_a.empty() && name_a == name_b && same_file(dir_a, dir_b);
}

// Two names of one file would have the output or report overwrite the input
// (or each other): refused when the names are equal or lead to one file.
bool one_file(const FileName& a, const FileName& b) {
  if (a.shown == b.shown) return true;
  if (is_printer(a) || is_printer(b)) return false;
  return same_file(a.typed, b.typed) || same_new_file(a.typed, b.typed);
}

std::vector<FileName> check_command_line(Console& console,
                                         const std::vector<std::string>& args) {
  if (args.size() < 2) show_usage(console, kUsage);
  if (args.size() > 3)
    refuse(
        console,
        format("\n%cToo many arguments - type 'KV-SHORT ?' for info", kBell));
  std::vector<FileName> names;
  for (const std::string& arg : args) names.push_back(file_name(arg));
  for (std::size_t i = 0; i + 1 < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (one_file(names[i], names[j]))
        refuse(console, format("\n%cDuplicate file names not allowed", kBell));
  return names;
}

// The report goes to a disk file, or through the spooler to the printer.
class Report {
 public:
  bool open(const FileName& name) {
    if (is_printer(name)) {
      printer_ = std::make_unique<PrintSpooler>();
      return printer_->start();
    }
    return file_.create(name.typed);
  }
  bool write(std::string_view text) {
    return printer_ ? printer_->write(text) : file_.write(text);
  }
  bool finish() { return printer_ ? printer_->finish() : file_.finish(); }

 private:
  ResultFile file_;
  std::unique_ptr<PrintSpooler> printer_;
};

[[noreturn]] void fail_write(Console& console, const FileName& name) {
  fail_on_bottom_row(console, format("\n%cCan't write %s", kBell,
                                     visible(name.shown).c_str()));
}

// A read error must not pass for the end of the program: the output
// would lack its rest and the run would report success.
void check_read(Console& console, const SourceFile& input,
                const FileName& name) {
  if (input.read_failed())
    fail_on_bottom_row(console, format("\n%cCan't read %s", kBell,
                                       visible(name.shown).c_str()));
}

[[noreturn]] void fail_binary(Console& console) {
  console.set_colour(kGreen);
  console.show_cursor();
  console.write_at(25, 1, std::string(73, ' '));
  refuse(console, format("\n%cERROR - BINARY SOURCE FILE - INPUT FILE MUST BE "
                         "AN ASCII FILE!\n",
                         kBell));
}

// The report name ends in column 79; of a name too long for the row, the
// end is shown, where the file's own name stands.
void show_report_name(Console& console, const FileName* report) {
  console.set_colour(kYellow);
  if (report == nullptr) {
    console.write_at(22, 72, "NONE");
    return;
  }
  std::string shown = visible(report->shown);
  if (shown.size() > 79) shown.erase(0, shown.size() - 79);
  console.write_at(22, 80 - static_cast<int>(shown.size()), shown);
}

void draw_screen(Console& console, const std::vector<FileName>& names) {
  console.clear_screen();
  console.hide_cursor();
  console.write_at(12, 23, "INITIALIZING TABLES ...");
  draw_frame(console, {"K V - S H O R T", "1.00", kCommonAppeal},
             names[0].shown, names[1].shown);
  console.set_colour(kLightCyan);
  console.write_at(21, 68, "REPORT FILE:");
  show_report_name(console, names.size() == 3 ? &names[2] : nullptr);
  console.set_colour(kLightCyan);
  console.write_at(23, 1, "PASS ONE - SCANNING   RECORD NUMBER: ");
  console.write_at(24, 1, "PASS TWO - PROCESSING RECORD NUMBER: ");
  draw_time_labels(console);
}

void show_counter(Console& console, int row, long counter) {
  console.write_at(row, 38, std::to_string(counter));
  console.flush();
}

// Pass one: every variable name of the program, and the type declarations
// that decide which of them may be renamed.
ProgramNames scan_names(Console& console, SourceFile& input) {
  ProgramNames found;
  std::string record;
  long counter = 0;
  for (bool first = true; input.read_record(record); first = false) {
    if (first && static_cast<unsigned char>(record[0]) == kTokenizedMark)
      fail_binary(console);
    show_counter(console, 23, ++counter);
    found.take(record);
  }
  return found;
}

// Pass two: the program again, with the new names.
void rename_names(Console& console, SourceFile& input, ResultFile& output,
                  const FileName& output_name, const RenameMap& renames) {
  console.write_at(25, 1, std::string(58, ' '));  // the credit line
  std::string record;
  long counter = 0;
  while (input.read_record(record)) {
    show_counter(console, 24, ++counter);
    const std::string renamed = rename_record(record, renames);
    if (is_written(renamed) && !output.write(renamed))
      fail_write(console, output_name);
  }
}

void write_report(Console& console, Report& report, const FileName& name,
                  const std::vector<FileName>& names,
                  const std::vector<Renaming>& plan) {
  console.set_colour(kBrightWhite);
  console.write_at(20, 27, "WRITING REPORT FILE");
  console.flush();
  const ReportHeader header{names[0].shown, names[1].shown, is_printer(name)};
  if (!report.write(format_report(header, plan)) || !report.finish())
    fail_write(console, name);
}

int short_main(Console& console, std::vector<std::string>& args) {
  const std::vector<FileName> names = check_command_line(console, args);
  const bool with_report = names.size() == 3;
  SourceFile input;
  if (!input.open(names[0].typed)) refuse_to_open(console, names[0]);
  ResultFile output;
  if (!output.create(names[1].typed)) refuse_to_open(console, names[1]);
  Report report;
  if (with_report && !report.open(names[2])) refuse_to_open(console, names[2]);

  draw_screen(console, names);
  const TimeOfDay start = time_of_day();
  show_start_time(console, start);
  console.flush();

  ProgramNames found = scan_names(console, input);
  check_read(console, input, names[0]);
  const std::vector<Renaming> plan = found.plan();
  input.close();
  if (!input.open(names[0].typed))
    fail_on_bottom_row(console, format("\n%cCan't open %s", kBell,
                                       visible(names[0].shown).c_str()));
  rename_names(console, input, output, names[1], rename_map(plan));
  check_read(console, input, names[0]);
  input.close();
  if (!output.finish()) fail_write(console, names[1]);
  if (with_report) write_report(console, report, names[2], names, plan);

  show_stop_time(console, start, time_of_day());
  console.move_cursor(24, 1);
  console.set_colour(kGreen);
  console.show_cursor();
  console.write("\n");
  console.success("\nNO ERRORS DETECTED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, short_main);
}
