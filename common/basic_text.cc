#include "common/basic_text.h"

#include <limits>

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

void drop_leading_carriage_returns(std::string& record) {
  const std::size_t text = record.find_first_not_of('\r');
  record.erase(0, text == std::string::npos ? record.size() : text);
}

bool is_empty_record(std::string_view record) {
  std::size_t at = 0;
  while (at < record.size() && record[at] == '\r') ++at;
  if (at == record.size() || record[at] == '\0') return true;
  while (at < record.size() && (record[at] == ' ' || record[at] == '\t')) ++at;
  return at == record.size() || record[at] == '\n';
}

bool is_tokenized(std::string_view first_record) {
  return !first_record.empty() &&
         static_cast<unsigned char>(first_record[0]) == kTokenizedMark;
}

LineNumberField line_number_field(std::string_view record) {
  const std::size_t begin = record.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  std::size_t end = begin;
  while (end < record.size() && is_digit(record[end])) ++end;
  if (end == begin) return {};
  return {begin, end};
}

bool has_line_number(std::string_view record) {
  return !line_number_field(record).empty();
}

std::string_view line_number_digits(std::string_view record) {
  const LineNumberField field = line_number_field(record);
  return record.substr(field.begin, field.size());
}

std::optional<std::int32_t> line_number_value(std::string_view record) {
  const std::string_view digits = line_number_digits(record);
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::size_t text_start(std::string_view record) {
  return line_number_field(record).end;
}

bool is_number_alone(std::string_view record) {
  const LineNumberField field = line_number_field(record);
  if (field.empty()) return false;
  const std::size_t rest = skip_blanks(record, field.end);
  return rest == record.size() || record[rest] == '\n';
}

namespace {

// GOTO and GOSUB, which the interpreter also reads written apart.
bool may_be_written_apart(std::string_view word) {
  return word.starts_with("GOTO") || word.starts_with("GOSUB");
}

}  // namespace

std::size_t go_keyword_end(std::string_view text, std::size_t go_end) {
  const std::size_t word = skip_blanks(text, go_end);
  const std::size_t blanks = word - go_end;
  if (blanks == 1 && word_at(text, word, "SUB")) return word + 3;
  if (blanks == 0 || !word_at(text, word, "TO")) return std::string_view::npos;
  const std::size_t behind = word + 2;
  const char after = behind < text.size() ? text[behind] : '\0';
  if (blanks == 1 && (is_letter_or_digit(after) || after == '.'))
    return std::string_view::npos;
  return behind;
}

std::size_t keyword_end(std::string_view text, std::size_t pos,
                        std::string_view word) {
  if (pos > text.size()) return std::string_view::npos;
  const std::string_view rest = text.substr(pos);
  if (rest.starts_with(word)) return pos + word.size();
  if (!may_be_written_apart(word) || !rest.starts_with("GO"))
    return std::string_view::npos;
  const std::size_t end = go_keyword_end(text, pos + 2);
  if (end == std::string_view::npos) return end;
  // The word's TO or SUB, as it is written (the case given), then what the
  // word asks to follow.
  const std::string_view second = word.substr(2);
  const std::string_view letters = second.substr(0, second.find(' '));
  const std::string_view tail = second.substr(letters.size());
  if (text.substr(end - letters.size(), letters.size()) != letters ||
      !text.substr(end).starts_with(tail))
    return std::string_view::npos;
  return end + tail.size();
}

std::size_t find_keyword(std::string_view text, std::string_view word,
                         std::size_t from, std::size_t& end) {
  // Every spelling begins with the keyword's first two letters, or is the
  // keyword as it stands.
  const std::string_view start = may_be_written_apart(word) ? "GO" : word;
  for (std::size_t at = text.find(start, from); at != std::string_view::npos;
       at = text.find(start, at + 1)) {
    end = keyword_end(text, at, word);
    if (end != std::string_view::npos) return at;
  }
  return std::string_view::npos;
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
