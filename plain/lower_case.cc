#include "plain/lower_case.h"

#include <array>
#include <optional>
#include <string>

#include "common/basic_text.h"
#include "plain/comment.h"

namespace kv::plain {

namespace {

// The words of the reference keywords, without the blanks and operators
// that the scan matches behind them.
constexpr std::array<std::string_view, 9> kKeywordWords = {
    "GOSUB",  "GOTO",    "THEN", "ELSE", "RESUME",
    "RETURN", "RESTORE", "RUN",  "ERL"};

bool has_lower_case_letter(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// The keyword that stands at `pos` as a word of its own, in any case.
std::optional<std::string_view> keyword_at(std::string_view text,
                                           std::size_t pos) {
  if (!begins_word_at(text, pos)) return std::nullopt;
  for (std::string_view word : kKeywordWords) {
    if (!word_at(text, pos, word)) continue;
    const std::size_t behind = pos + word.size();
    if (behind < text.size() && is_letter(text[behind])) continue;
    return text.substr(pos, word.size());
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
  const std::optional<Comment> comment = find_comment(text);
  const std::size_t code_end = comment ? comment->position : text.size();
  bool found = false;
  walk_statements(text, text_start(text),
                  [&](std::size_t i, Place place, bool) {
                    if (i >= code_end) return true;
                    if (place != Place::kCode) return false;
                    const auto word = keyword_at(text, i);
                    found = word && has_lower_case_letter(*word);
                    return found;
                  });
  return found;
}

}  // namespace kv::plain
