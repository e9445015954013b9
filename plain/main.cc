// KV-PLAIN: removes every line number of a BASIC text that no statement
// refers to; on request also recognises lower-case keywords, indents, removes
// comments, reworks RETURN statements and trims the result.

#include <sys/stat.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/driver.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "common/worker_threads.h"
#include "plain/command_line.h"
#include "plain/input_pass_io.h"
#include "plain/passes.h"
#include "plain/trim_pass.h"

namespace {

using namespace kv;
using namespace kv::plain;

const char* const kUsage[] = {
    "\n               KV BASIC tools, 2026, free software, MIT licence",
    "\n\nUsage is: kv-plain  [path]infile  [path]outfile  [/c][/i][/l][/r][/t]",
    "\n      or: kv-plain  --to=DIR  [/c][/i][/l][/r][/t]  FILE...",
    "\n      or: kv-plain  --in-place [--backup=SUFFIX]  [/c][/i][/l][/r][/t]  "
    "FILE...",
    "\n      or: kv-plain  --check  [/c][/i][/l][/r][/t]  FILE...",
    "\nwhere [path]infile is the input file, - for standard input,",
    "\n      [path]outfile is the output file, - for standard output,",
    "\n      [/c] will remove COMMENTS in the output file,",
    "\n      [/i] will INDENT lines having removed numbers in the output file,",
    "\n      [/l] will scan for LOWERCASE BASIC verbs (otherwise lowercase "
    "ignored),",
    "\n      [/r] will optimize RETURN statements (starting line number must "
    "be >2),",
    "\n      [/t] will TRIM excess space and optimize what /C couldn't,",
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,",
    "\n      --in-place will replace each FILE by its output; with --backup the",
    "\n                 old FILE is kept under its name followed by SUFFIX,",
    "\n      --check will write nothing, and return 1 if any FILE would change,",
    "\n      -q or --quiet will show no status screen, progress or success line,",
    "\n      -h or --help will show this text, --version the version.",
    "\n\nNOTES: 1) The status screen needs a terminal of at least 80x24.",
    "\n       2) Input file MUST be an ASCII file!",
    "\n       3) Separate infile, outfile, and option fields with one or more "
    "spaces.",
    "\n       4) /T can only be used when /C specified but not with /I.",
    "\n       5) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       6) Disk free space should be 1x input file size, and 2x when /T "
    "is used.",
    "\n\nThe full manual: man kv-plain",
    "\n",
};

// In the batch forms the option fields come before the files, where a
// file's name could begin with "/" too: what has the shape of options (a
// slash and a letter, over again) is taken for them, and refused when it
// names no option, rather than taken for a file.
bool looks_like_option_field(std::string_view argument) {
  if (argument.empty() || argument.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < argument.size(); i += 2)
    if (argument[i] != '/' ||
        !std::isalpha(static_cast<unsigned char>(argument[i + 1])))
      return false;
  return true;
}

const ProgramText kPlain = {
    .name = "KV-PLAIN",
    .version = "3.00",
    .frame = {"K V - P L A I N",
              "A line that something jumps to keeps its number: if one lost "
              "it, send it in."},
    .usage_title =
        "\n               KV-PLAIN version %s - BASIC Un-numbering utility",
    .usage = kUsage,
    .messages =
        {
            .too_many_arguments = "\n%cERROR - TOO MANY ARGUMENTS - Type "
                                  "'kv-plain --help' for info",
            .same_files = "\n%cERROR - INPUT AND OUTPUT FILES MUST HAVE "
                          "DIFFERENT NAMES",
            .cant_open = "\n%cERROR - CAN'T OPEN %s",
            .cant_read = "\n%cERROR - CAN'T READ %s",
            .cant_write = "\n%cERROR - CAN'T WRITE %s",
            .binary_source = "\n%cERROR - BINARY SOURCE FILE - INPUT FILE "
                             "MUST BE AN ASCII FILE\n",
            .protected_source = "\n%cERROR - PROTECTED PROGRAM - INPUT FILE "
                                "MUST BE AN ASCII FILE\n",
            .list_hint = "TO WRITE IT AS TEXT, TYPE: %s",
        },
    .temporary_name = "$$kvplan.$$$",
    .most_arguments = 3,
    .most_files = 2,
    .option_mark = '/',
    .names_before_count = true,
    .screen = &kPlainScreen,
    .closing = {.clear_bottom_row = true, .from_row_24 = true},
    .own_arguments = {.looks_like = looks_like_option_field,
                      .most = static_cast<std::size_t>(-1)},
};

// KV-PLAIN's own messages.
constexpr const char* kInvalidOption =
    "\n%cINVALID OPTION - VALID OPTIONS ARE: /C, /L, /I, /R, and /T";
constexpr const char* kTrimWithIndent = "\n%c/T CANNOT BE USED WITH /I";
constexpr const char* kTrimWithoutComments =
    "\n%c/T REQUIRES THAT /C BE SPECIFIED";
constexpr const char* kInvalidLineNumber =
    "\n%cERROR - INVALID LINE NUMBER \n%s";
constexpr const char* kOutOfOrder =
    "\n%cERROR - LINE NUMBERS OUT OF ORDER AT THIS LINE:\n%s";
constexpr const char* kStartingLineNumber =
    "\n%cERROR - STARTING LINE NUMBER NOT >2 AND /R SPECIFIED";
constexpr const char* kLowerCaseLineLost =
    "\n%cERROR - LINE %s WOULD LOSE ITS NUMBER, WHICH A LOWER CASE VERB NEEDS "
    "(USE /L)";
constexpr const char* kLowerCaseKeywords =
    "\n%cWARNING - LOWER CASE VERBS IGNORED (USE /L), FIRST IN THIS LINE:"
    "\n%s";

// The option rows, in the order they are listed.
struct OptionLabel {
  // A pointer to a member, so that one loop can test any flag of any Options object with
  // options.*label.flag.
  bool Options::*flag;
  const char* text;
};
// Only options with a row here can appear on the screen.
const OptionLabel kOptionLabels[] = {
    {&Options::lowercase_scan, "LOWERCASE SCAN"},
    {&Options::indent_lines, "INDENT LINES"},
    {&Options::remove_comments, "REMOVE COMMENTS"},
    {&Options::rework_returns, "REWORK RETURNS"},
    {&Options::trim_pass, "TRIM (PASS 3)"},
};

// Turns the option fields into Options or refuses the run. The error cases have no break: they
// rely on run.refuse not returning, as otherwise an invalid option would run on into the next two
// messages.
Options parse_option_fields(Run& run) {
  Options options;
  switch (parse_options(run.option_fields(), options)) {
    case OptionError::kNone:
      break;
    case OptionError::kInvalid:
      run.refuse(run.message(kInvalidOption));
    case OptionError::kTrimWithIndent:
      run.refuse(run.message(kTrimWithIndent));
    case OptionError::kTrimWithoutComments:
      run.refuse(run.message(kTrimWithoutComments));
  }
  return options;
}

// `kv-plain prog.bas /C`, the output left out, would write the program into
// a file /C in the root directory: an output named exactly as a field of
// options is taken for that slip, unless a file of that name exists.
bool output_left_out(const Run& run) {
  const std::string& output = run.file(1).typed;
  struct stat status;
  return is_option_field(output) && ::lstat(output.c_str(), &status) != 0;
}

// The labels of the options set, in the order they are listed.
std::vector<const char*> option_labels(const Options& options) {
  std::vector<const char*> labels;
  // With /T/C the result is "REMOVE COMMENTS", "TRIM (PASS 3)": the table gives the order, not the
  // command line.
  for (const OptionLabel& label : kOptionLabels)
    if (options.*label.flag) labels.push_back(label.text);
  // Keeps the list from being empty, so that the screen has a row to show when no option is set.
  if (labels.empty()) labels.push_back("      NONE");
  return labels;
}

// The passes read the input and write the output, through the trim pass
// with /T, and show their progress on the status screen.
class FileIo : public InputPassIo {
 public:
  // Keeps references to the run, the input and the output, so all three must outlive this object.
  FileIo(Run& run, TwoPassInput& input, WholeFile& output,
         const Options& options)
      : InputPassIo(input),
        run_(run),
        output_(output),
        trim_(options.trim_pass) {}

  bool write(std::string_view record) override {
    start_writing();
    if (!trim_pass_) return output_.write_record(record);
    trim_pass_->write_record(record);
    return true;
  }
  // The trim pass takes pass 2's records one by one.
  bool takes_file_text() const override { return !trim_; }
  LineEnd line_end() override { return output_.line_end(); }
  bool write_file_text(std::string_view text) override {
    start_writing();
    return output_.write_file_text(text);
  }
  void show_field(int pass, std::string_view field) override {
    run_.screen().show_pass(pass, field);
  }
  void end_pass_one() override {
    run_.screen().end_of_pass();
    // Blanks the credit line, where the messages of pass 2 would stand.
    run_.screen().clear_bottom_row();
    if (trim_)
      trim_pass_.emplace(run_, output_, run_.file(1), input().most_records());
  }

  int input_error() const { return input().error(); }
  int output_error() const { return output_.error(); }

  // Ends the output, which takes its place whole.
  void finish_output() {
    run_.screen().end_of_pass();
    // Must come before the commit: whatever the trim pass writes as it finishes has to be in the
    // output before that takes its place.
    if (trim_pass_) trim_pass_->finish();
    if (!output_.commit()) run_.fail_to_write(run_.file(1), output_.error());
  }

 private:
  // The byte-order mark of the input goes in front of the first write.
  void start_writing() {
    // Written to the output directly, so the trim pass does not get the mark as part of a record.
    // When nothing is written, the mark is left out too.
    if (!written_any_ && input().had_byte_order_mark())
      output_.write(kByteOrderMark);
    written_any_ = true;
  }

  Run& run_;
  WholeFile& output_;
  // Known from the start, unlike trim_pass_, which stays empty through pass 1, so takes_dos_text
  // gives the same answer throughout.
  const bool trim_;
  std::optional<TrimPass> trim_pass_;
  bool written_any_ = false;
};

void report_pass_error(Run& run, const FileIo& io, const PassResult& result) {
  switch (result.error) {
    case PassError::kNone:
      return;
    case PassError::kBinarySource:
      run.fail_binary_source();
    case PassError::kProtectedSource:
      run.fail_protected_source();
    case PassError::kInvalidLineNumber:
      run.fail(run.message(kInvalidLineNumber, result.record));
    case PassError::kOutOfOrder:
      run.fail(run.message(kOutOfOrder, result.record));
    case PassError::kStartingLineNumber:
      run.fail(run.message(kStartingLineNumber));
    case PassError::kCantReopen:
      run.fail_to_open(run.file(0), io.input_error());
    case PassError::kCantRead:
      run.fail_to_read(run.file(0), io.input_error());
    case PassError::kCantWrite:
      run.fail_to_write(run.file(1), io.output_error());
    case PassError::kLowerCaseLineLost:
      run.fail(run.message(kLowerCaseLineLost, result.record));
  }
}

int plain_main(Run& run) {
  if (output_left_out(run)) run.refuse_with_usage();
  const Options options = parse_option_fields(run);
  TwoPassInput input;
  run.open_input(input, run.file(0));
  WholeFile output(run.text().temporary_name);
  run.create_output(output, run.file(1));

  run.draw_screen([&] { run.screen().show_options(option_labels(options)); });
  FileIo io(run, input, output, options);
  const PassResult result = run_passes(io, options);
  report_pass_error(run, io, result);
  input.close();
  io.finish_output();
  if (!result.lower_case_record.empty())
    run.warn(run.message(kLowerCaseKeywords, result.lower_case_record));
  // One a line, as kv-renum writes them.
  std::string undefined;
  for (const std::string& report : result.undefined) undefined += "\n" + report;
  if (!undefined.empty()) run.warn(undefined);
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  // Called ahead of run_program so that it is in force for the whole run.
  kv::keep_freed_memory_in_heap();
  return kv::run_program(argc, argv, kPlain, plain_main);
}
