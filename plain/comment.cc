#include "plain/comment.h"

#include "common/text.h"

namespace kv::plain {

namespace {

// What makes the letters of a form the start of a longer name instead.
bool continues_a_name(char c) { return is_letter_or_digit(c) || c == '.'; }

// Every comment form is REM, written alone or followed by something, or the
// apostrophe: the two texts a record must hold to hold a comment.
constexpr std::string_view kRem = "REM";
constexpr bool all_forms_begin_with_rem_or_are_apostrophe() {
  for (std::string_view form : kCommentForms)
    if (!form.starts_with(kRem) && form != "'") return false;
  return true;
}

// Most records hold no comment: a search for the apostrophe and one for
// REM, at each R, settle them, where the walk looks at every character.
// Measured on a million ordinary lines with /C/T, this takes a sixth of
// the run.
bool may_hold_comment(std::string_view text) {
  static_assert(all_forms_begin_with_rem_or_are_apostrophe());
  if (holds_byte(text, '\'')) return true;
  for (std::size_t r = find_byte(text, kRem[0]); r < text.size();
       r = find_byte(text, kRem[0], r + 1))
    if (same_text(text.substr(r, kRem.size()), kRem)) return true;
  return false;
}

constexpr bool all_begin_with_dollar() {
  for (std::string_view form : kMetacommands)
    if (form[0] != '$') return false;
  return true;
}

}  // namespace

std::optional<std::string_view> comment_form_at(std::string_view text,
                                                std::size_t pos,
                                                bool statement_start) {
  if (pos >= text.size() || !may_begin_comment(text[pos])) return std::nullopt;
  const std::string_view rest = text.substr(pos);
  for (std::string_view form : kCommentForms) {
    if (!rest.starts_with(form)) continue;
    if (form == "'") return form;
    if (!statement_start) return std::nullopt;
    if (is_letter(form.back()) && rest.size() > form.size() &&
        continues_a_name(rest[form.size()]))
      continue;
    return form;
  }
  return std::nullopt;
}

std::optional<Comment> find_comment(std::string_view record, std::size_t from) {
  std::optional<Comment> found;
  if (from >= record.size() || !may_hold_comment(record.substr(from)))
    return found;
  walk_statements(
      record, from, [&](std::size_t i, Place place, bool statement_start) {
        if (place != Place::kCode || !may_begin_comment(record[i]))
          return false;
        if (const auto form = comment_form_at(record, i, statement_start)) {
          found = Comment{i, *form};
          return true;
        }
        return false;
      });
  return found;
}

std::optional<Comment> find_comment(std::string_view record) {
  return find_comment(record, text_start(record));
}

bool first_statement_is_comment(std::string_view record,
                                std::size_t first_statement) {
  return comment_form_at(record, first_statement, true).has_value();
}

bool holds_metacommand(std::string_view text) {
  // Every metacommand begins with a dollar sign, which few records hold:
  // the forms are tried only where one stands.
  static_assert(all_begin_with_dollar());
  for (std::size_t dollar = find_byte(text, '$'); dollar < text.size();
       dollar = find_byte(text, '$', dollar + 1)) {
    const std::string_view rest = text.substr(dollar);
    for (std::string_view form : kMetacommands)
      if (same_text(rest.substr(0, form.size()), form)) return true;
  }
  return false;
}

}  // namespace kv::plain
