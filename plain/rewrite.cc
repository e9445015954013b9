#include "plain/rewrite.h"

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

// Only the line number and blanks stand before the first statement.
bool first_statement_is_data(std::string_view record) {
  return record.substr(skip_blanks(record, text_start(record)))
      .starts_with("DATA ");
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
  const bool has_number = has_line_number(record);
  if (options.indent_lines && !has_number) {
    // Only blanks in front of the comment: a comment line, which /I would
    // otherwise leave as an indented bare form.
    return skip_blanks(record, 0) >= comment.position;
  }
  if (!has_number) return false;
  if (to_number(line_number_digits(record)) == 0) return false;
  if (comment.position == skip_blanks(record, text_start(record))) {
    // A line that is only a comment: a referenced one must keep its number
    // for the jumps to it, so it stays as the number and the bare form.
    return !referenced;
  }
  record.resize(comment.position);
  return false;
}

namespace {

// Whether RETURN stands anywhere in the record, in capitals or, with /L,
// in any letter case.
bool holds_return(std::string_view record, const Options& options) {
  if (!options.lowercase_scan)
    return record.find(kReturn) != std::string_view::npos;
  for (std::size_t at = 0; at < record.size(); ++at)
    if (word_at(record, at, kReturn)) return true;
  return false;
}

}  // namespace

void replace_returns(std::string& record, const Options& options) {
  // Most records hold no RETURN at all.
  if (!holds_return(record, options)) return;
  std::string copy = record;
  if (options.lowercase_scan) upper_case(copy);
  copy += "  ";
  // One walk over the record finds every RETURN outside string literals and
  // DATA items, however many the record holds.
  walk_statements(
      copy, text_start(record), [&](std::size_t at, Place place, bool) {
        if (place != Place::kCode ||
            copy.compare(at, kReturn.size(), kReturn) != 0)
          return false;
        const std::size_t behind = skip_blanks(copy, at + kReturn.size());
        if (behind == copy.size()) return true;
        if (is_return_word(copy, at) && !is_digit(copy[behind]))
          record.replace(at, kReturn.size(), kJumpToReturn);
        return false;
      });
}

}  // namespace kv::plain
