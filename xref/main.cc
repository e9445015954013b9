// KV-XREF: the cross reference of a BASIC program: which lines are jumped
// to and from where, where each variable is set and read, which keywords
// it uses, and what looks wrong; as text, or as one JSON document.

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_text.h"
#include "common/driver.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "list/lister.h"
#include "list/tokenized_file.h"
#include "xref/cross_referencer.h"
#include "xref/reports.h"

namespace {

using namespace kv;
using namespace kv::xref;

const char* const kUsage[] = {
    "\n            KV BASIC tools, 2026, free software, MIT licence",
    "\n\nUsage is: kv-xref  [path]infile  [[path]report]  [--json]  [-q]",
    "\n      or: kv-xref  --to=DIR  [--json]  [-q]  FILE...",
    "\n\nWhere [path]infile is the input file, - for standard input,",
    "\n      [path]report is the report file (default: standard output, or -),",
    "\n      --to=DIR writes each FILE's report into DIR under FILE's name,",
    "\n      --json writes the report as one JSON document,",
    "\n      -q (--quiet) shows no screen, no progress and no closing line,",
    "\n      -h (--help) shows this text, --version the version.",
    "\n\nThis program lists the lines that GOTO, GOSUB, THEN, ELSE, ON, "
    "RESTORE,",
    "\nRESUME, RETURN, RUN, ERL, LIST and DELETE refer to, undefined targets,",
    "\nsubroutines and unreachable lines, where each variable is set and "
    "read,",
    "\nthe keywords used and the counts. The input is never changed.",
    "\n\nNOTES: 1) Input may be text, numbered or not, or tokenized.",
    "\n       2) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n\nThe full manual: man kv-xref\n\n\n",
};

const char* const kSwitches[] = {"--json"};

const ProgramText kXref = {
    .name = "KV-XREF",
    .version = "1.00",
    .frame = {"K V - X R E F",
              "A jump or a variable missing from the report? Send the "
              "program in."},
    .usage_title =
        "\n            KV-XREF version %s - BASIC Cross Reference utility",
    .usage = kUsage,
    .messages = shared_messages(
        "\n%cToo many arguments - type 'kv-xref --help' for info"),
    .temporary_name = "$$kvxref.$$$",
    .most_arguments = 2,
    .most_files = 2,
    .screen = &kXrefScreen,
    // The summary on row 25 stays.
    .closing = {.from_row_24 = true, .blank_line = true},
    .least_arguments = 1,
    .result_defaults_to_standard_output = true,
    .switches = kSwitches,
    .result_is_the_program = false,
};

constexpr const char* kSummary =
    "LINES: %zu   LINE REFERENCES: %zu   UNDEFINED: %zu   VARIABLES: %zu";

// KV-XREF's own messages, of a tokenized program it cannot read.
constexpr const char* kBrokenProgram =
    "\n%cERROR - TOKENIZED PROGRAM CUT OR DAMAGED %s";
constexpr const char* kOutOfOrder =
    "\n%cERROR - TOKENIZED PROGRAM'S LINES OUT OF ORDER: LINE %u FOLLOWS "
    "LINE %u";

struct Read {
  CrossReference reference;
  std::string line_end;
  bool byte_order_mark = false;
};

// Where a tokenized program breaks off, as the message says it.
std::string where_it_breaks(const list::TokenizedFileError& error) {
  if (error.line) return format("IN LINE %u", *error.line);
  if (error.previous) return format("AFTER LINE %u", *error.previous);
  return "BEFORE ITS FIRST LINE";
}

[[noreturn]] void refuse_tokenized(Run& run,
                                   const list::TokenizedFileError& error) {
  using Kind = list::TokenizedFileError::Kind;
  run.screen().clear_bottom_row();
  if (error.kind == Kind::kProtected) run.fail_protected_source();
  if (error.kind == Kind::kOutOfOrder)
    run.fail(format(kOutOfOrder, '\a', error.line.value_or(0),
                    error.previous.value_or(0)));
  run.fail(run.message(kBrokenProgram, where_it_breaks(error)));
}

// A tokenized program, through kv-list's decoder: each line listed as
// the interpreter lists it, and the listing cross-referenced as text.
Read read_tokenized(Run& run, std::string_view bytes) {
  const list::TokenizedFile file = list::read_tokenized_file(bytes);
  if (file.error) refuse_tokenized(run, *file.error);
  CrossReferencer referencer;
  long counter = 0;
  for (const list::TokenizedLine& line : file.program) {
    run.screen().show_counter(1, ++counter);
    referencer.take(list::list_line(line) + "\n");
  }
  run.screen().end_of_pass();
  // As the interpreter saves a listing: CR LF.
  return {std::move(referencer).finish(), "\r\n", false};
}

// A text program, its records read from the bytes by the reader every
// program reads its input with, through a file in memory.
Read read_text(Run& run, std::string_view bytes) {
  const int memory = ::memfd_create("kv-xref-input", MFD_CLOEXEC);
  if (memory < 0) run.fail_to_read(run.file(0), errno);
  for (std::size_t put = 0; put < bytes.size();) {
    const ssize_t written =
        ::write(memory, bytes.data() + put, bytes.size() - put);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      ::close(memory);
      run.fail_to_read(run.file(0), error);
    }
    put += static_cast<std::size_t>(written);
  }
  ::lseek(memory, 0, SEEK_SET);
  TwoPassInput input(TwoPassInput::Passes::kOne);
  input.attach(memory);
  CrossReferencer referencer;
  std::string_view record;
  long counter = 0;
  while (input.read_record(record)) {
    run.screen().show_counter(1, ++counter);
    referencer.take(record);
  }
  if (input.read_failed()) run.fail_to_read(run.file(0), input.error());
  run.screen().end_of_pass();
  // A report on an input in which no line ends is a Linux text.
  const std::optional<LineEnd> line_end = input.first_line_end();
  return {std::move(referencer).finish(),
          std::string(line_end ? line_end_bytes(*line_end) : "\n"),
          input.had_byte_order_mark()};
}

Read read_program(Run& run, SourceFile& input) {
  const std::string bytes = run.read_whole_input(input, run.file(0));
  switch (saved_form(bytes)) {
    case SavedForm::kText:
      break;
    case SavedForm::kTokenized:
      return read_tokenized(run, bytes);
    case SavedForm::kProtected:
      run.fail_protected_source();
  }
  return read_text(run, bytes);
}

// The text report takes the input's line ends, and the end marker of a
// DOS text when they are CR LF; the JSON document is a Linux text.
void write_report(Run& run, WholeFile& report, const Read& read) {
  // A file name may hold control characters: not into a report that a
  // terminal may show.
  const ReportHeader header{visible(run.file(0).shown), kVersion};
  bool written;
  if (run.has_switch("--json")) {
    written = report.write_file_text(json_report(header, read.reference)) &&
              report.finish_without_end_marker();
  } else {
    std::string text = text_report(header, read.reference);
    if (read.byte_order_mark) text.insert(0, kByteOrderMark);
    if (read.line_end == "\r\n") {
      written = report.write(text) && report.finish();
    } else {
      if (read.line_end == "\r")
        for (char& c : text)
          if (c == '\n') c = '\r';
      written =
          report.write_file_text(text) && report.finish_without_end_marker();
    }
  }
  if (!written || !report.replace())
    run.fail_to_write(run.file(1), report.error());
}

int xref_main(Run& run) {
  SourceFile input;
  run.open_input(input, run.file(0));
  WholeFile report(run.text().temporary_name);
  run.create_output(report, run.file(1));

  run.draw_screen();
  const Read read = read_program(run, input);
  run.screen().show_writing_report();
  write_report(run, report, read);
  const Counts& counts = read.reference.counts;
  run.screen().show_summary(format(kSummary, counts.lines, counts.references,
                                   counts.undefined, counts.variables));
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, kXref, xref_main);
}
