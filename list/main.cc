// KV-LIST: lists a BASIC program saved in the interpreter's tokenized form
// as text, as the interpreter's LIST shows it and its SAVE "...",A writes
// it.  A program saved as text is read as the interpreter's LOAD reads it
// and listed the same way.  With /B it saves the program in the tokenized
// form instead.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "common/driver.h"
#include "common/files.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "common/whole_file.h"
#include "list/lister.h"
#include "list/text_program.h"
#include "list/tokenized_file.h"
#include "list/tokenized_save.h"

namespace {

using namespace kv;
using namespace kv::list;

const char* const kUsage[] = {
    "\n            KV BASIC tools, 2026, free software, MIT licence",
    "\n\nUsage is: kv-list  [path]infile  [path]outfile  [/b]",
    "\n      or: kv-list  --to=DIR  [/b]  FILE...",
    "\n      or: kv-list  --in-place [--backup=SUFFIX]  [/b]  FILE...",
    "\n      or: kv-list  --check  [/b]  FILE...",
    "\n\nWhere [path]infile is the input file, - for standard input,",
    "\n      [path]outfile is the output file, - for standard output,",
    "\n      [/b] will SAVE the program in the interpreter's tokenized form,",
    "\n      --to=DIR will write each FILE's output into DIR under FILE's name,",
    "\n      --in-place will replace each FILE by its output; with --backup the",
    "\n                 old FILE is kept under its name followed by SUFFIX,",
    "\n      --check will write nothing, and return 1 if any FILE would change,",
    "\n      -q or --quiet will show no status screen, progress or success line,",
    "\n      -h or --help will show this text, --version the version.",
    "\n\nThis program will list a BASIC program saved in the interpreter's "
    "tokenized",
    "\nform as text, as the interpreter's LIST shows it. A program saved as "
    "text",
    "\nis read as the interpreter's LOAD reads it and listed the same way.",
    "\n\nNOTES: 1) A protected program cannot be listed.",
    "\n       2) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files.",
    "\n       3) Disk free space should be 2x input file size",
    "\n\nThe full manual: man kv-list\n\n\n",
};

// In the batch forms the option field comes before the files, where a
// file's name could begin with "/" too: a slash and a letter is taken for
// it, and refused when it names no option.
bool looks_like_option_field(std::string_view argument) {
  return argument.size() == 2 && argument[0] == '/' &&
         std::isalpha(static_cast<unsigned char>(argument[1]));
}

const ProgramText kList = {
    .name = "KV-LIST",
    .version = "1.00",
    .frame = {"K V - L I S T",
              "A line listed otherwise than the interpreter lists it is a "
              "fault: send it in."},
    .usage_title =
        "\n            KV-LIST version %s - BASIC Tokenized Program Lister",
    .usage = kUsage,
    .messages = shared_messages(
        "\n%cToo many arguments - type 'kv-list --help' for info"),
    .temporary_name = "$$kvlist.$$$",
    .most_arguments = 3,
    .most_files = 2,
    .screen = &kListScreen,
    .closing = {.clear_bottom_row = true, .blank_line = true},
    .own_arguments = {.looks_like = looks_like_option_field, .most = 1},
};

// KV-LIST's own messages.
constexpr const char* kNotAnOption =
    "\n%cERROR - THE ONLY OPTION IS /B - type 'kv-list --help' for info";
constexpr const char* kEmptyFile = "\n%cERROR - EMPTY FILE, NO PROGRAM IN IT";
constexpr const char* kProtected =
    "\n%cERROR - PROTECTED PROGRAM - A PROGRAM SAVED WITH ,P CANNOT BE "
    "LISTED";
constexpr const char* kNotTokenized =
    "\n%cERROR - NOT A TOKENIZED PROGRAM - INPUT FILE MUST BEGIN WITH BYTE "
    "255";
constexpr const char* kEndsInsideLine = "\n%cERROR - FILE ENDS INSIDE LINE %u";
constexpr const char* kEndsInsideLineAfter =
    "\n%cERROR - FILE ENDS INSIDE THE LINE AFTER LINE %u";
constexpr const char* kEndsInsideFirstLine =
    "\n%cERROR - FILE ENDS INSIDE ITS FIRST LINE";
constexpr const char* kNoEndAfter =
    "\n%cERROR - FILE ENDS AFTER LINE %u WITHOUT THE END OF THE PROGRAM";
constexpr const char* kNoLineNoEnd =
    "\n%cERROR - FILE ENDS BEFORE ITS FIRST LINE WITHOUT THE END OF THE "
    "PROGRAM";
constexpr const char* kOutOfOrder =
    "\n%cERROR - LINE NUMBERS OUT OF ORDER: LINE %u FOLLOWS LINE %u";
// A text program refused as the interpreter's LOAD refuses it, in its
// words, with the record and the line reached.
constexpr const char* kTextRefused = "\n%c%s (record %zu%s):\n%s";
constexpr const char* kAfterLine = ", after line %u";

constexpr char kBell = '\a';

struct Options {
  bool tokenized = false;  // /B
};

Options parse_options(Run& run) {
  Options options;
  if (run.args().size() < 3) return options;
  const std::string& field = run.args()[2];
  if (field != "/B" && field != "/b") run.refuse(run.message(kNotAnOption));
  options.tokenized = true;
  return options;
}

std::string describe(const TokenizedFileError& error) {
  using Kind = TokenizedFileError::Kind;
  switch (error.kind) {
    case Kind::kEmpty:
      return format(kEmptyFile, kBell);
    case Kind::kProtected:
      return format(kProtected, kBell);
    case Kind::kNotTokenized:
      return format(kNotTokenized, kBell);
    case Kind::kTruncated:
      if (error.line) return format(kEndsInsideLine, kBell, *error.line);
      if (error.previous)
        return format(kEndsInsideLineAfter, kBell, *error.previous);
      return format(kEndsInsideFirstLine, kBell);
    case Kind::kNoEnd:
      if (error.previous) return format(kNoEndAfter, kBell, *error.previous);
      return format(kNoLineNoEnd, kBell);
    case Kind::kOutOfOrder:
      return format(kOutOfOrder, kBell, error.line.value_or(0),
                    error.previous.value_or(0));
  }
  return format(kNotTokenized, kBell);
}

[[noreturn]] void refuse_input(Run& run, const std::string& message) {
  run.screen().clear_bottom_row();
  run.fail(message);
}

// A program, whether a byte-order mark stood in front of it, and the line
// ends of its listing: a tokenized program's is a DOS text file, as the
// interpreter writes it; a text program's keeps the line ends of its input.
struct Input {
  TokenizedProgram program;
  bool byte_order_mark = false;
  LineEnd line_end = LineEnd::kCrLf;
};

// A UTF-8 byte-order mark is no part of a program: it is set aside, and
// written back in front of a text result, as the other programs do.
TokenizedProgram read_tokenized(Run& run, std::string_view bytes) {
  TokenizedFile file = read_tokenized_file(bytes);
  if (!file.program.empty())
    run.screen().show_pass(1, std::to_string(file.program.back().number));
  run.screen().end_of_pass();
  if (file.error) refuse_input(run, describe(*file.error));
  return std::move(file.program);
}

// A text program: its data end at the first ^Z, as the interpreter's LOAD
// reads it; the loader ends lines at carriage returns and line feeds.
TokenizedProgram read_text(Run& run, std::string_view bytes) {
  LoadResult loaded = load_text_program(bytes.substr(0, bytes.find('\x1a')));
  if (!loaded.program.empty())
    run.screen().show_pass(1, std::to_string(loaded.program.back().number));
  run.screen().end_of_pass();
  if (!loaded.ok()) {
    const std::string after =
        loaded.last_line ? format(kAfterLine, *loaded.last_line) : "";
    // The record as read, without the CR of its line end.
    std::string_view record = loaded.record;
    if (record.ends_with('\r')) record.remove_suffix(1);
    refuse_input(
        run,
        format(kTextRefused, kBell,
               std::string(load_error_message(loaded.error)).c_str(),
               loaded.record_number, after.c_str(), visible(record).c_str()));
  }
  return std::move(loaded.program);
}

Input read_program(Run& run, std::string_view bytes) {
  if (bytes.empty()) refuse_input(run, run.message(kEmptyFile));
  Input input;
  if (bytes.starts_with(kByteOrderMark)) {
    input.byte_order_mark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  const unsigned char mark =
      bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  if (mark == kTokenizedMark || mark == kProtectedMark) {
    input.program = read_tokenized(run, bytes);
  } else {
    input.program = read_text(run, bytes);
    input.line_end = first_line_end_of(bytes.substr(0, bytes.find('\x1a')))
                         .value_or(LineEnd::kCrLf);
  }
  return input;
}

void write_listing(Run& run, const Input& input, WholeFile& output) {
  std::string text = input.byte_order_mark ? std::string(kByteOrderMark) : "";
  output.set_line_end(input.line_end);
  const std::string_view line_end = line_end_bytes(input.line_end);
  for (const TokenizedLine& line : input.program) {
    run.screen().show_pass(2, std::to_string(line.number));
    text += list_line(line);
    text += line_end;
  }
  run.screen().end_of_pass();
  if (!output.write_file_text(text) || !output.commit())
    run.fail_to_write(run.file(1), output.error());
}

// The tokenized form ends with its own end mark; a byte-order mark has no
// place in it.
void write_tokenized(Run& run, const Input& input, WholeFile& output) {
  if (!input.program.empty())
    run.screen().show_pass(2, std::to_string(input.program.back().number));
  run.screen().end_of_pass();
  if (!output.write_file_text(save_tokenized(input.program)) ||
      !output.commit_as_is())
    run.fail_to_write(run.file(1), output.error());
}

int list_main(Run& run) {
  const Options options = parse_options(run);
  SourceFile input;
  run.open_input(input, run.file(0));
  WholeFile output(run.text().temporary_name);
  run.create_output(output, run.file(1));

  const char* const option_labels[] = {"/B TOKENIZED"};
  run.draw_screen([&] {
    if (options.tokenized) run.screen().show_options(option_labels);
  });
  const Input program =
      read_program(run, run.read_whole_input(input, run.file(0)));
  if (options.tokenized)
    write_tokenized(run, program, output);
  else
    write_listing(run, program, output);
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  return kv::run_program(argc, argv, kList, list_main);
}
