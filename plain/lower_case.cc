#include "plain/lower_case.h"

#include <algorithm>
#include <set>
#include <string>

#include "common/basic_text.h"
#include "common/line_references.h"
#include "common/text.h"
#include "plain/comment.h"
#include "plain/pass_batches.h"

namespace kv::plain {

namespace {

// The keyword that the scan does not see standing at `pos` as a word of
// its own, in any of its spellings (GO TO too), with a lower-case letter.
std::optional<LineKeywordMatch> lower_case_keyword_at(std::string_view text,
                                                      std::size_t pos) {
  if (!may_begin_line_keyword(text, pos)) return std::nullopt;
  const auto match = line_keyword_at(text, pos);
  if (!match || !is_lower_case_keyword(text, *match)) return std::nullopt;
  return match;
}

// Calls `visit(match)` for each such keyword in the code of `record`, in
// order, until it returns true: the code ends where the comment begins.
template <typename Visit>
void walk_lower_case_keywords_in_code(std::string_view record, Visit&& visit) {
  walk_statements(record, text_start(record),
                  [&](std::size_t i, Place place, bool statement_start) {
                    if (place != Place::kCode) return false;
                    if (may_begin_comment(record[i]) &&
                        comment_form_at(record, i, statement_start))
                      return true;
                    const auto match = lower_case_keyword_at(record, i);
                    return match && visit(*match);
                  });
}

}  // namespace

bool is_lower_case_keyword(std::string_view record,
                           const LineKeywordMatch& match) {
  if (match.capitals || match.keyword->lines == LinesOf::kListing ||
      !begins_word_at(record, match.begin))
    return false;
  return match.end == record.size() || !is_letter(record[match.end]);
}

bool has_lower_case_keyword_in_code(std::string_view record) {
  bool found = false;
  walk_lower_case_keywords_in_code(record, [&](const LineKeywordMatch&) {
    found = true;
    return true;
  });
  return found;
}

// The numbers behind each keyword are read from the record in capitals, as
// /L reads them, so that they are what /L would keep.
void LowerCaseReferences::take(std::string_view read) {
  if (!is_processed_record(read)) return;
  const std::string_view record = tabs_outside_strings_replaced(
      without_leading_carriage_returns(read), copy_);
  const LineNumberField field = line_number_field(record);
  if (!field.empty()) {
    const std::int32_t line =
        to_number(record.substr(field.begin, field.size()));
    lines_.push_back(line);
    needed_.references.add_present(line);
  }
  if (!has_lower_case_letter(record)) return;
  upper_.assign(record);
  upper_case(upper_);
  walk_lower_case_keywords_in_code(record, [&](const LineKeywordMatch& match) {
    read_keyword_numbers(match, upper_, needed_);
    return false;
  });
}

std::optional<std::int32_t> LowerCaseReferences::first_lost(
    const ReferencedLines& kept) const {
  // Pass 2 keeps the first line past each threshold and each number that
  // a jump names and no line has; /L would do so for the keywords in lower
  // case too.
  const ReferencedLines& needed = needed_.references;
  const std::set<std::int32_t> kept_all = kept.all_thresholds();
  std::set<std::int32_t> needed_all = needed.thresholds();
  for (const std::int32_t line : needed.not_present())
    if (line > 0) needed_all.insert(line);
  const std::vector<std::int32_t> kept_thresholds(kept_all.begin(),
                                                  kept_all.end());
  const std::vector<std::int32_t> needed_thresholds(needed_all.begin(),
                                                    needed_all.end());
  std::optional<std::int32_t> before;
  for (const std::int32_t line : lines_) {
    const bool keeps =
        kept.contains(line) || first_line_past(kept_thresholds, before, line);
    const bool needs = needed.contains(line) ||
                       first_line_past(needed_thresholds, before, line);
    if (needs && !keeps) return line;
    before = before ? std::max(*before, line) : line;
  }
  return std::nullopt;
}

bool has_lower_case_keyword(std::string_view record) {
  // Most programs are written in capitals: a record without a lower-case
  // letter needs no closer look.
  if (!has_lower_case_letter(record)) return false;
  std::string with_blanks;
  if (record.find('\t') != std::string_view::npos) {
    with_blanks = record;
    for (char& c : with_blanks)
      if (c == '\t') c = ' ';
    record = with_blanks;
  }
  // Few records hold such a keyword anywhere; only those that do need the
  // walk that tells code from strings, DATA items and comments.
  bool anywhere = false;
  for_each_line_keyword(record, 0, false, [&](const LineKeywordMatch& match) {
    anywhere |= is_lower_case_keyword(record, match);
  });
  return anywhere && has_lower_case_keyword_in_code(record);
}

}  // namespace kv::plain
