#include "plain/comment.h"

namespace kv::plain {

std::optional<std::string_view> comment_form_at(std::string_view text,
                                                std::size_t pos,
                                                bool statement_start) {
  if (pos >= text.size()) return std::nullopt;
  const std::string_view rest = text.substr(pos);
  for (std::string_view form : kCommentForms) {
    if (!rest.starts_with(form)) continue;
    if (form == "'") return form;
    if (!statement_start) return std::nullopt;
    if (is_letter(form.back()) && rest.size() > form.size() &&
        is_letter_or_digit(rest[form.size()]))
      continue;
    return form;
  }
  return std::nullopt;
}

std::optional<Comment> find_comment(std::string_view record, std::size_t from) {
  std::optional<Comment> found;
  walk_statements(
      record, from, [&](std::size_t i, Place place, bool statement_start) {
        if (place != Place::kCode) return false;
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
  for (std::string_view form : kMetacommands)
    if (text.find(form) != std::string_view::npos) return true;
  return false;
}

bool inside_data(std::string_view record, std::size_t from, std::size_t pos) {
  bool data = false;
  walk_statements(record, from, [&](std::size_t i, Place place, bool) {
    if (i < pos) return false;
    data = i == pos && place == Place::kData;
    return true;
  });
  return data;
}

}  // namespace kv::plain
