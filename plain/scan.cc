#include "plain/scan.h"

#include <algorithm>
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

// Enters the number read at `digit` as the current line number; returns
// the position behind it.
[[gnu::always_inline]] inline std::size_t take(const LineNumberText& number,
                                               ScanState& state) {
  state.current_line = number.converted;
  note_reference(state);
  return number.end;
}

// The line number after `line`; the largest stays as it is.
std::int32_t line_after(std::int32_t line) {
  return line == std::numeric_limits<std::int32_t>::max() ? line : line + 1;
}

bool is_operator(char c) { return c == '<' || c == '>' || c == '='; }

// The threshold of `ERL relation number`: the lowest line number that the
// comparison tells apart from the one below it.
std::int32_t threshold(ErlRelation relation, std::int32_t number) {
  switch (relation) {
    case ErlRelation::kGreater:
    case ErlRelation::kLessOrEqual:
      return line_after(number);
    case ErlRelation::kEqual:
    case ErlRelation::kNotEqual:
    case ErlRelation::kLess:
    case ErlRelation::kGreaterOrEqual:
      break;
  }
  return number;
}

}  // namespace

void read_erl_comparison(std::string_view record, std::size_t erl,
                         std::size_t erl_end, ScanState& state) {
  for (const ErlNumber& n :
       erl_comparison(record, text_start(record), erl, erl_end)) {
    const std::int32_t number = n.number.converted;
    if (!n.relation) {
      take(n.number, state);
      continue;
    }
    state.references.add_threshold(threshold(*n.relation, number));
    if (*n.relation == ErlRelation::kEqual ||
        *n.relation == ErlRelation::kNotEqual) {
      state.references.add_compared(number);
      state.sites.push_back({number, state.record});
    }
  }
}

void ReferencedLines::add_other(std::int32_t line) { others_.insert(line); }

std::size_t ReferencedLines::size() const {
  std::size_t count = others_.size();
  for (const std::uint64_t word : ordinary_)
    count += static_cast<std::size_t>(std::popcount(word));
  return count;
}

void ReferencedLines::merge(const ReferencedLines& other) {
  for (std::size_t i = 0; i < kWords; ++i) ordinary_[i] |= other.ordinary_[i];
  present_.insert(present_.end(), other.present_.begin(), other.present_.end());
  others_.insert(other.others_.begin(), other.others_.end());
  thresholds_.insert(other.thresholds_.begin(), other.thresholds_.end());
  compared_.insert(other.compared_.begin(), other.compared_.end());
}

bool ReferencedLines::is_present(std::int32_t line) const {
  return std::binary_search(present_.begin(), present_.end(), line);
}

std::vector<std::int32_t> ReferencedLines::not_present() const {
  // A number alone, which deletes a line, is no line of the order that the
  // others keep.
  std::vector<std::int32_t> sorted;
  const std::vector<std::int32_t>* present_lines = &present_;
  if (!std::is_sorted(present_.begin(), present_.end())) {
    sorted = present_;
    std::sort(sorted.begin(), sorted.end());
    present_lines = &sorted;
  }
  std::vector<std::int32_t> lines;
  // Both the referenced lines and the present ones come lowest first.
  auto present = present_lines->begin();
  const auto present_end = present_lines->end();
  for (std::size_t i = 0; i < kWords; ++i)
    for (std::uint64_t referenced = ordinary_[i]; referenced != 0;
         referenced &= referenced - 1) {
      const auto line = static_cast<std::int32_t>(
          i * 64 + static_cast<std::size_t>(std::countr_zero(referenced)));
      while (present != present_end && *present < line) ++present;
      if (present == present_end || *present != line) lines.push_back(line);
    }
  // Numbers of no ordinary line (past five digits, or wrapped below 0)
  // name none.
  lines.insert(lines.end(), others_.begin(), others_.end());
  for (const std::int32_t line : compared_)
    if (!is_present(line) && !contains(line)) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void ReferencedLines::sort_present() {
  // The batches' lines rose in the file's order, and /R's line 2 came
  // first; numbers alone may not.
  if (!std::is_sorted(present_.begin(), present_.end()))
    std::sort(present_.begin(), present_.end());
}

std::set<std::int32_t> ReferencedLines::all_thresholds() const {
  std::set<std::int32_t> all = thresholds_;
  for (const std::int32_t line : undefined_)
    if (line > 0) all.insert(line);
  return all;
}

void read_single_number(std::string_view record, std::size_t start,
                        ScanState& state) {
  if (const auto number = line_number_behind(record, start))
    take(*number, state);
}

void read_number_list(std::string_view record, std::size_t start,
                      ScanState& state) {
  read_line_number_list(
      record,
      start, [&](const LineNumberText& number) __attribute__((always_inline)) {
        take(number, state);
      });
}

void read_range(std::string_view record, std::size_t start, ScanState& state) {
  const LineRange range = read_line_range(record, start);
  if (range.first) take(*range.first, state);
  if (range.last) take(*range.last, state);
  if (!range.dash) return;
  if (range.first) state.references.add_threshold(range.first->converted);
  if (range.last)
    state.references.add_threshold(line_after(range.last->converted));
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
      read_erl_comparison(record, match.begin, match.end, state);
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
