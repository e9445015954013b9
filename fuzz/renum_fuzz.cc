// kv-renum's renumbering over any program and any numbering.  The first
// line of the input is the numbering field (new,old,step), the rest the
// program.  The promises: every line of the program is written once, with
// the number pass 1 gave it, and those numbers rise and stay within the
// last line; nothing but numbers changes in its text; renumbering the
// result from its first line again changes nothing; and the result file
// ends with the end marker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"
#include "fuzz/fuzz_support.h"
#include "renum/arguments.h"
#include "renum/numbering.h"
#include "renum/rewrite.h"

namespace {

using namespace kv;
using namespace kv::renum;
using kv::fuzz::expect;

// The lines of the program, as pass 1 keeps them; false when pass 1
// refuses the program.
bool program_lines(const std::vector<std::string>& records,
                   Numbering& numbering, std::vector<std::string>& lines) {
  for (std::string record : records) {
    drop_leading_carriage_returns(record);
    if (!is_program_line(record)) continue;
    if (numbering.add(record) != NumberingError::kNone) return false;
    lines.push_back(record);
  }
  return true;
}

std::vector<std::string> rewritten(const std::vector<std::string>& lines,
                                   const Numbering& numbering) {
  Rewriter rewriter(numbering);
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(rewriter.rewrite(line));
  return out;
}

// The text of a line with its number and the blanks and tabs around it
// taken off, and every number written as one #, with the blanks and tabs
// between its digits too, as the interpreter reads them, and a minus in
// front of it: what no renumbering may change.  (A boundary that ERL is
// compared with may move below the first line, numbered 0: ERL > -1.)
std::string text_but_numbers(std::string_view line) {
  const auto skip = [&](std::size_t at, bool digits) {
    while (at < line.size() &&
           (digits ? is_digit(line[at]) : line[at] == ' ' || line[at] == '\t'))
      ++at;
    return at;
  };
  std::size_t at = skip(skip(skip(0, false), true), false);
  std::string text;
  for (; at < line.size(); ++at) {
    if (!is_digit(line[at])) {
      text += line[at];
      continue;
    }
    if (!text.empty() && text.back() == '-') text.pop_back();
    const std::size_t digits = text.find_last_not_of(" \t") + 1;
    if (digits > 0 && text[digits - 1] == '#') {
      text.resize(digits);
    } else {
      text += '#';
    }
  }
  return text;
}

// The number a line written begins with, behind blanks and tabs.
std::int64_t leading_number(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::int64_t number = -1;
  for (; at < line.size() && is_digit(line[at]) && number < (1LL << 40); ++at)
    number = (number < 0 ? 0 : number * 10) + (line[at] - '0');
  return number;
}

void expect_lines_kept(const std::vector<std::string>& lines,
                       const std::vector<std::string>& out,
                       const Numbering& numbering) {
  expect(out.size() == lines.size(), "every line is written once");
  std::int64_t previous = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string shown = lines[i] + "became\n" + out[i];
    expect(!fuzz::has_inner_line_feed(out[i]) &&
               out[i].ends_with('\n') == lines[i].ends_with('\n'),
           "a line is written as one record", shown);
    const std::int64_t number = leading_number(out[i]);
    expect(number == numbering.number_of_line(i),
           "a line is written with the number pass 1 gave it", shown);
    expect(number > previous && number <= kLastLineNumber,
           "the numbers written rise and stay within the last line", shown);
    previous = number;
    expect(text_but_numbers(lines[i]) == text_but_numbers(out[i]),
           "nothing but numbers changes in a line", shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  const std::size_t field_end = bytes.find('\n');
  if (field_end == bytes.npos) return 0;
  Arguments arguments;
  if (parse_arguments(bytes.substr(0, field_end), arguments) !=
      ArgumentError::kNone)
    return 0;
  std::vector<std::string> records;
  if (!fuzz::text_program(bytes.substr(field_end + 1), records)) return 0;
  Numbering numbering(arguments);
  std::vector<std::string> lines;
  if (!program_lines(records, numbering, lines)) return 0;
  const std::vector<std::string> out = rewritten(lines, numbering);
  expect_lines_kept(lines, out, numbering);

  if (!arguments.old_start) {
    Numbering again(arguments);
    std::vector<std::string> lines_again;
    expect(program_lines(out, again, lines_again) && lines_again == out,
           "the result is a program that renumbers", fuzz::joined(out));
    expect(rewritten(lines_again, again) == out,
           "renumbering the result again changes nothing", fuzz::joined(out));
  }
  fuzz::expect_result_file(out);
  return 0;
}
