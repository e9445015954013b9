#include "common/basic_text.h"

namespace kv {

namespace {

// First byte of a BASIC program saved in the interpreter's tokenized form;
// a text file never begins with it.
constexpr unsigned char kTokenizedMark = 0xFF;

}  // namespace

bool word_at(std::string_view text, std::size_t pos, std::string_view word) {
  if (pos > text.size() || text.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (upper(text[pos + k]) != word[k]) return false;
  return true;
}

bool begins_word_at(std::string_view text, std::size_t pos) {
  if (pos == 0) return true;
  const char before = text[pos - 1];
  return !is_letter_or_digit(before) && before != '.';
}

std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

bool is_empty_record(std::string_view record) {
  return record.empty() || record[0] == '\0' || record[0] == '\n' ||
         record[0] == '\r';
}

bool is_tokenized(std::string_view first_record) {
  return !first_record.empty() &&
         static_cast<unsigned char>(first_record[0]) == kTokenizedMark;
}

bool has_line_number(std::string_view record) {
  return !record.empty() && is_digit(record[0]);
}

std::size_t line_number_end(std::string_view record) {
  return record.find(' ');
}

std::size_t text_start(std::string_view record) {
  if (!has_line_number(record)) return 0;
  const std::size_t blank = line_number_end(record);
  return blank == std::string_view::npos ? record.size() : blank;
}

std::size_t string_end(std::string_view text, std::size_t quote) {
  const std::size_t closing = text.find('"', quote + 1);
  return closing == std::string_view::npos ? text.size() : closing + 1;
}

bool is_data_statement(std::string_view text, std::size_t pos) {
  return word_at(text, pos, "DATA") &&
         (pos + 4 >= text.size() || !is_letter_or_digit(text[pos + 4]));
}

std::size_t data_items_end(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"')
      i = string_end(text, i) - 1;
    else if (text[i] == ':')
      return i;
  }
  return text.size();
}

}  // namespace kv
