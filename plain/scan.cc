#include "plain/scan.h"

#include <limits>
#include <optional>
#include <string>

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::plain {

namespace {

// Converts the run of digits at `pos` (there is at least one), makes it the
// current line number and enters it; returns the position behind the run.
std::size_t take_number(std::string_view record, std::size_t pos,
                        ScanState& state) {
  std::size_t end = pos;
  while (end < record.size() && is_digit(record[end])) ++end;
  state.current_line = to_number(record.substr(pos, end - pos));
  note_reference(state);
  return end;
}

// The line number after `line`; the largest stays as it is.
std::int32_t line_after(std::int32_t line) {
  return line == std::numeric_limits<std::int32_t>::max() ? line : line + 1;
}

bool is_operator(char c) { return c == '<' || c == '>' || c == '='; }

// The threshold of `ERL op number`: the lowest line number that the
// comparison tells apart from the one below it.  Empty for a text that is
// no relational operator.
std::optional<std::int32_t> threshold(std::string_view op,
                                      std::int32_t number) {
  const std::int32_t above = line_after(number);
  if (op == "=" || op == "<>" || op == "><" || op == "<" || op == ">=" ||
      op == "=>")
    return number;
  if (op == ">" || op == "<=" || op == "=<") return above;
  return std::nullopt;
}

// `number op ERL` is `ERL op' number` with the operator turned round.
std::string mirrored(std::string_view op) {
  std::string turned;
  for (auto c = op.rbegin(); c != op.rend(); ++c)
    turned += *c == '<' ? '>' : *c == '>' ? '<' : *c;
  return turned;
}

// ERL, blanks, an operator of up to two characters, blanks, digits.
void read_comparison_after(std::string_view record, std::size_t behind,
                           ScanState& state) {
  std::size_t pos = behind;
  while (pos < record.size() && record[pos] == ' ') ++pos;
  const std::size_t op_start = pos;
  while (pos < record.size() && pos - op_start < 2 && is_operator(record[pos]))
    ++pos;
  const std::string_view op = record.substr(op_start, pos - op_start);
  while (pos < record.size() && record[pos] == ' ') ++pos;
  std::size_t end = pos;
  while (end < record.size() && is_digit(record[end])) ++end;
  if (end == pos) return;
  if (const auto line = threshold(op, to_number(record.substr(pos, end - pos))))
    state.references.add_threshold(*line);
}

// Digits that are a number of their own, blanks, an operator, blanks, ERL.
void read_comparison_before(std::string_view record, std::size_t erl,
                            ScanState& state) {
  std::size_t pos = erl;
  while (pos > 0 && record[pos - 1] == ' ') --pos;
  const std::size_t op_end = pos;
  while (pos > 0 && op_end - pos < 2 && is_operator(record[pos - 1])) --pos;
  const std::string_view op = record.substr(pos, op_end - pos);
  while (pos > 0 && record[pos - 1] == ' ') --pos;
  const std::size_t end = pos;
  while (pos > 0 && is_digit(record[pos - 1])) --pos;
  if (pos == end || (pos > 0 && is_name_char(record[pos - 1]))) return;
  if (const auto line =
          threshold(mirrored(op), to_number(record.substr(pos, end - pos))))
    state.references.add_threshold(*line);
}

}  // namespace

void read_erl_comparisons(std::string_view record, std::size_t from,
                          ScanState& state) {
  for (std::size_t at = record.find("ERL", from); at != std::string_view::npos;
       at = record.find("ERL", at + 1)) {
    read_comparison_after(record, at + 3, state);
    read_comparison_before(record, at, state);
  }
}

void note_reference(ScanState& state) {
  state.references.add(state.current_line);
}

void read_single_number(std::string_view record, std::size_t start,
                        ScanState& state) {
  std::size_t pos = start;
  while (pos < record.size() && record[pos] == ' ') ++pos;
  if (pos < record.size() && is_digit(record[pos]))
    take_number(record, pos, state);
}

void read_number_list(std::string_view record, std::size_t start,
                      ScanState& state) {
  std::size_t pos = start;
  for (;;) {
    while (pos < record.size() && (record[pos] == ' ' || record[pos] == ','))
      ++pos;
    if (pos >= record.size() || !is_digit(record[pos])) return;
    pos = take_number(record, pos, state);
    if (pos >= record.size() || (record[pos] != ' ' && record[pos] != ','))
      return;
    ++pos;
  }
}

void read_range(std::string_view record, std::size_t start, ScanState& state) {
  std::size_t pos = skip_blanks(record, start);
  std::optional<std::int32_t> first;
  if (pos < record.size() && is_digit(record[pos])) {
    pos = take_number(record, pos, state);
    first = state.current_line;
  }
  pos = skip_blanks(record, pos);
  if (pos >= record.size() || record[pos] != '-') return;
  if (first) state.references.add_threshold(*first);
  pos = skip_blanks(record, pos + 1);
  if (pos < record.size() && is_digit(record[pos])) {
    take_number(record, pos, state);
    state.references.add_threshold(line_after(state.current_line));
  }
}

void read_number_after_file_name(std::string_view record, std::size_t start,
                                 ScanState& state) {
  for (std::size_t pos = start; pos < record.size(); ++pos) {
    if (record[pos] == '"') {
      pos = string_end(record, pos) - 1;
    } else if (record[pos] == ':') {
      return;
    } else if (record[pos] == ',') {
      read_single_number(record, pos + 1, state);
      return;
    }
  }
}

namespace {

void read_numbers(const ReferenceKeyword& keyword, std::string_view record,
                  std::size_t behind, ScanState& state) {
  switch (keyword.numbers) {
    case NumberForm::kOne:
      read_single_number(record, behind, state);
      return;
    case NumberForm::kList:
      read_number_list(record, behind, state);
      return;
    case NumberForm::kRange:
      read_range(record, behind, state);
      return;
    case NumberForm::kAfterFileName:
      read_number_after_file_name(record, behind, state);
      return;
  }
}

// BASIC also takes GOTO100 or THEN100: a keyword that ends in a blank is
// found without it too, where a digit follows at once.
void read_numbers_run_in(const ReferenceKeyword& keyword,
                         std::string_view record, std::size_t from,
                         ScanState& state) {
  if (!keyword.text.ends_with(' ') || keyword.text.starts_with("ERL")) return;
  const std::string_view word = keyword.text.substr(0, keyword.text.size() - 1);
  std::size_t behind = 0;
  for (std::size_t at = find_keyword(record, word, from, behind);
       at != std::string_view::npos;
       at = find_keyword(record, word, at + 1, behind)) {
    if (behind < record.size() && is_digit(record[behind]))
      read_numbers(keyword, record, behind, state);
  }
}

}  // namespace

void scan_keywords(std::string_view record, std::size_t from,
                   ScanState& state) {
  for (const ReferenceKeyword& keyword : kReferenceKeywords) {
    std::size_t behind = 0;
    for (std::size_t at = find_keyword(record, keyword.text, from, behind);
         at != std::string_view::npos;
         at = find_keyword(record, keyword.text, at + 1, behind))
      read_numbers(keyword, record, behind, state);
    read_numbers_run_in(keyword, record, from, state);
  }
  read_erl_comparisons(record, from, state);
}

}  // namespace kv::plain
