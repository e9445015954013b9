#include "plain/scan.h"

#include <bit>
#include <limits>
#include <optional>
#include <string>

#include "common/basic_text.h"
#include "common/line_references.h"
#include "common/text.h"
#include "plain/lower_case.h"

namespace kv::plain {

namespace {

// Converts the run of digits at `pos` (there is at least one), makes it the
// current line number and enters it; returns the position behind the run.
// The digits are converted as they are passed, as to_number converts them
// (wrapping modulo 2^32): most records hold a reference or two, and a
// second walk over the digits cost kv-plain a fortieth of its run.
std::size_t take_number(std::string_view record, std::size_t pos,
                        ScanState& state) {
  std::uint32_t value = 0;
  std::size_t end = pos;
  for (; end < record.size() && is_digit(record[end]); ++end)
    value = value * 10u + static_cast<std::uint32_t>(record[end] - '0');
  state.current_line = static_cast<std::int32_t>(value);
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

void read_erl_comparisons(std::string_view record, std::size_t erl,
                          ScanState& state) {
  read_comparison_after(record, erl + 3, state);
  read_comparison_before(record, erl, state);
}

std::size_t ReferencedLines::size() const {
  std::size_t count = others_.size();
  for (const std::uint64_t word : ordinary_)
    count += static_cast<std::size_t>(std::popcount(word));
  return count;
}

void ReferencedLines::merge(const ReferencedLines& other) {
  for (std::size_t i = 0; i < kWords; ++i) ordinary_[i] |= other.ordinary_[i];
  others_.insert(other.others_.begin(), other.others_.end());
  thresholds_.insert(other.thresholds_.begin(), other.thresholds_.end());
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

// ERL, then a blank, an operator or a blank and an operator, then the
// number: ERL = 100, ERL<110, ERL 120.
void read_erl_number(std::string_view record, std::size_t behind,
                     ScanState& state) {
  std::size_t pos = behind;
  if (pos < record.size() && record[pos] == ' ') ++pos;
  if (pos < record.size() && is_operator(record[pos])) ++pos;
  if (pos > behind) read_single_number(record, pos, state);
}

// Whether a keyword that runs into its number is followed by one, or by a
// blank; the readers then pass over the blanks.
bool number_may_follow(std::string_view record, std::size_t behind) {
  return behind < record.size() &&
         (record[behind] == ' ' || is_digit(record[behind]));
}

void read_numbers(const LineKeywordMatch& match, std::string_view record,
                  ScanState& state) {
  const LineKeyword& keyword = *match.keyword;
  if (keyword.runs_in && !number_may_follow(record, match.end)) return;
  switch (keyword.numbers) {
    case LineNumbers::kOne:
      read_single_number(record, match.end, state);
      return;
    case LineNumbers::kList:
      read_number_list(record, match.end, state);
      return;
    case LineNumbers::kRange:
      read_range(record, match.end, state);
      return;
    case LineNumbers::kComparison:
      read_erl_number(record, match.end, state);
      read_erl_comparisons(record, match.begin, state);
      return;
    case LineNumbers::kAfterFileName:
      read_number_after_file_name(record, match.end, state);
      return;
  }
}

}  // namespace

// What LIST, LLIST and EDIT show or edit is no line the program needs.
void read_keyword_numbers(const LineKeywordMatch& match,
                          std::string_view record, ScanState& state) {
  if (match.keyword->lines != LinesOf::kListing)
    read_numbers(match, record, state);
}

void scan_keywords(std::string_view record, std::size_t from,
                   ScanState& state) {
  for_each_line_keyword(record, from, true, [&](const LineKeywordMatch& match) {
    read_keyword_numbers(match, record, state);
  });
}

bool scan_keywords_seeing_lower_case(std::string_view record, std::size_t from,
                                     ScanState& state) {
  bool lower_case = false;
  for_each_line_keyword(record, from, false,
                        [&](const LineKeywordMatch& match) {
                          if (match.capitals)
                            read_keyword_numbers(match, record, state);
                          else
                            lower_case |= is_lower_case_keyword(record, match);
                        });
  return lower_case;
}

}  // namespace kv::plain
