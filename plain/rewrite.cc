#include "plain/rewrite.h"

#include <algorithm>
#include <string_view>

#include "common/basic_text.h"
#include "common/text.h"

namespace kv::plain {

namespace {

constexpr std::string_view kReturn = "RETURN";
constexpr std::string_view kJumpToReturn = "GOTO 2";
static_assert(kReturn.size() == kJumpToReturn.size());

// Whether the six letters at `at` are the word RETURN and not part of a
// longer name such as XRETURN or RETURNED.
bool is_return_word(std::string_view text, std::size_t at) {
  const std::size_t behind = at + kReturn.size();
  return (at == 0 || !is_name_char(text[at - 1])) &&
         (behind >= text.size() || !is_name_char(text[behind]));
}

bool odd_quotes_before(std::string_view text, std::size_t at) {
  return std::count(text.begin(), text.begin() + static_cast<long>(at), '"') %
             2 ==
         1;
}

bool first_statement_is_data(const std::string& record) {
  const std::size_t data = record.find("DATA ");
  return data != std::string::npos &&
         data == skip_blanks(record, text_start(record));
}

}  // namespace

std::optional<Comment> cut_comment(std::string& record) {
  if (first_statement_is_data(record) || holds_metacommand(record))
    return std::nullopt;
  const std::optional<Comment> comment = find_comment(record);
  if (comment) record.resize(comment->position + comment->form.size());
  return comment;
}

bool settle_comment(std::string& record, const Comment& comment,
                    const Options& options, bool referenced) {
  const bool has_number = !record.empty() && is_digit(record[0]);
  if (options.indent_lines && !has_number) {
    // Only blanks in front of the comment: a comment line, which /I would
    // otherwise leave as an indented bare form.
    return skip_blanks(record, 0) >= comment.position;
  }
  if (!has_number) return false;
  const std::size_t blank = record.find(' ');
  if (to_number(std::string_view(record).substr(0, blank)) == 0) return false;
  if (comment.position == skip_blanks(record, blank)) {
    // A line that is only a comment: a referenced one must keep its number
    // for the jumps to it, so it stays as the number and the bare form.
    return !referenced;
  }
  record.resize(comment.position);
  return false;
}

void replace_returns(std::string& record, const Options& options) {
  std::string copy = record;
  if (options.lowercase_scan) upper_case(copy);
  copy += "  ";
  const bool has_quote = copy.find('"') != std::string::npos;
  const std::size_t from = text_start(record);
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = copy.find(kReturn, start);
    if (at == std::string::npos) return;
    const std::size_t behind = skip_blanks(copy, at + kReturn.size());
    if (behind == copy.size()) return;
    if (!is_return_word(copy, at) || is_digit(copy[behind]) ||
        (has_quote && odd_quotes_before(copy, at)) ||
        (at >= from && inside_data(copy, from, at))) {
      start = at + 1;
      continue;
    }
    record.replace(at, kReturn.size(), kJumpToReturn);
    start = at + kReturn.size() + 1;
  }
}

}  // namespace kv::plain
