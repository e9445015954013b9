#include "plain/lower_case.h"

#include <string>

#include "common/basic_text.h"
#include "common/line_references.h"
#include "common/text.h"
#include "plain/comment.h"

namespace kv::plain {

namespace {

// Whether a keyword that the scan does not see stands at `pos` as a word of
// its own, in any of its spellings (GO TO too), with a lower-case letter.
bool lower_case_keyword_at(std::string_view text, std::size_t pos) {
  if (!may_begin_line_keyword(text, pos)) return false;
  const auto match = line_keyword_at(text, pos);
  return match && is_lower_case_keyword(text, *match);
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
  // The code ends where the comment begins.
  bool found = false;
  walk_statements(record, text_start(record),
                  [&](std::size_t i, Place place, bool statement_start) {
                    if (place != Place::kCode) return false;
                    if (may_begin_comment(record[i]) &&
                        comment_form_at(record, i, statement_start))
                      return true;
                    found = lower_case_keyword_at(record, i);
                    return found;
                  });
  return found;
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
