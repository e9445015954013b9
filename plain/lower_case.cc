#include "plain/lower_case.h"

#include <optional>
#include <string>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"
#include "plain/scan.h"

namespace kv::plain {

namespace {

// The word of a reference keyword, without the blanks and operators that
// the scan matches behind it ("ERL >=" is ERL).
std::string_view keyword_word(const ReferenceKeyword& keyword) {
  return keyword.text.substr(0, keyword.text.find_first_of(" =<>"));
}

bool has_lower_case_letter(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// The keyword that stands at `pos` as a word of its own, in any case and
// in any of its spellings (GO TO too), as `text` has it; `upper` is `text`
// upper-cased.
std::optional<std::string_view> keyword_at(std::string_view text,
                                           std::string_view upper,
                                           std::size_t pos) {
  if (!begins_word_at(text, pos)) return std::nullopt;
  for (const ReferenceKeyword& keyword : kReferenceKeywords) {
    if (upper[pos] != keyword.text[0]) continue;
    const std::size_t end = keyword_end(upper, pos, keyword_word(keyword));
    if (end == std::string_view::npos) continue;
    if (end < text.size() && is_letter(text[end])) continue;
    return text.substr(pos, end - pos);
  }
  return std::nullopt;
}

}  // namespace

bool has_lower_case_keyword(std::string_view record) {
  // Most programs are written in capitals: a record without a lower-case
  // letter needs no closer look.
  if (!has_lower_case_letter(record)) return false;
  std::string text(record);
  for (char& c : text)
    if (c == '\t') c = ' ';
  const std::string upper = upper_cased(text);
  const std::optional<Comment> comment = find_comment(text);
  const std::size_t code_end = comment ? comment->position : text.size();
  bool found = false;
  walk_statements(text, text_start(text),
                  [&](std::size_t i, Place place, bool) {
                    if (i >= code_end) return true;
                    if (place != Place::kCode) return false;
                    const auto word = keyword_at(text, upper, i);
                    found = word && has_lower_case_letter(*word);
                    return found;
                  });
  return found;
}

}  // namespace kv::plain
