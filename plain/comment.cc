#include "plain/comment.h"

#include "common/text.h"

namespace kv::plain {

namespace {

bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `word` (upper case) stands at `pos`, in any letter case.
bool word_at(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (upper(text[pos + k]) != word[k]) return false;
  return true;
}

// Whether a word at `pos` begins a word rather than ending a name: the
// interpreter reads XELSEREM as one name, not as X, ELSE and a comment.
bool begins_word_at(std::string_view text, std::size_t pos) {
  if (pos == 0) return true;
  const char before = text[pos - 1];
  return !is_letter_or_digit(before) && before != '.';
}

enum class Place { kCode, kString, kData };

// Walks the text from `from` (a statement start) the way BASIC reads it,
// calling `visit(position, place, statement_start)` for each position until
// it returns true.  `statement_start` is true at the first non-blank
// character of a statement.  Comments are not recognised here: the callers
// decide what a comment start means to them.
template <typename Visit>
void walk(std::string_view text, std::size_t from, Visit&& visit) {
  bool in_string = false;
  bool in_data = false;
  bool statement_start = true;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (visit(i, in_data ? Place::kData : Place::kString, false)) return;
      if (c == '"') in_string = false;
      continue;
    }
    if (in_data) {
      if (visit(i, Place::kData, false)) return;
      if (c == '"') {
        in_string = true;
      } else if (c == ':') {
        in_data = false;
        statement_start = true;
      }
      continue;
    }
    if (visit(i, Place::kCode, statement_start && c != ' ')) return;
    if (c == ' ') continue;
    if (c == '"') {
      in_string = true;
      statement_start = false;
    } else if (c == ':') {
      statement_start = true;
    } else if (statement_start && is_data_statement(text, i)) {
      in_data = true;
      statement_start = false;
      i += 3;
    } else if ((word_at(text, i, "THEN") || word_at(text, i, "ELSE")) &&
               begins_word_at(text, i)) {
      statement_start = true;
      i += 3;
    } else {
      statement_start = false;
    }
  }
}

}  // namespace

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

std::size_t text_start(std::string_view record) {
  if (record.empty() || !is_digit(record[0])) return 0;
  const std::size_t blank = record.find(' ');
  return blank == std::string_view::npos ? record.size() : blank;
}

std::optional<Comment> find_comment(std::string_view record, std::size_t from) {
  std::optional<Comment> found;
  walk(record, from, [&](std::size_t i, Place place, bool statement_start) {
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

std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

bool is_data_statement(std::string_view text, std::size_t pos) {
  return word_at(text, pos, "DATA") &&
         (pos + 4 >= text.size() || !is_letter_or_digit(text[pos + 4]));
}

bool inside_data(std::string_view record, std::size_t from, std::size_t pos) {
  bool data = false;
  walk(record, from, [&](std::size_t i, Place place, bool) {
    if (i < pos) return false;
    data = i == pos && place == Place::kData;
    return true;
  });
  return data;
}

}  // namespace kv::plain
