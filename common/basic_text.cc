/*
 * Reads a BASIC record by position: apart from drop_leading_carriage_returns, which edits its
 * string, the functions only look at the text and answer with an offset, a view into it or a
 * verdict. Nothing is kept between calls. The line-number functions rest on line_number_field, so
 * they agree on where the digits lie and where the text begins. A returned view points into the
 * caller's characters and must not outlive them.
 */
#include "common/basic_text.h"

#include <algorithm>
#include <limits>

namespace kv {

namespace {

// First byte of a BASIC program saved in the interpreter's tokenized form;
// a text file never begins with it.
constexpr unsigned char kTokenizedMark = 0xFF;
// First byte of a protected (enciphered) save.
constexpr unsigned char kProtectedMark = 0xFE;

}  // namespace

void drop_leading_carriage_returns(std::string& record) {
  // Only the size is kept, because erasing moves the characters that the view points at.
  const std::size_t text = without_leading_carriage_returns(record).size();
  record.erase(0, record.size() - text);
}

std::string_view without_leading_carriage_returns(std::string_view record) {
  std::size_t text = 0;
  while (text < record.size() && record[text] == '\r') ++text;
  return record.substr(text);
}

bool is_empty_record(std::string_view record) {
  std::size_t at = 0;
  while (at < record.size() && record[at] == '\r') ++at;
  // Tested before blanks are skipped, so a NUL counts only at the start: one behind a blank leaves
  // the record non-empty.
  if (at == record.size() || record[at] == '\0') return true;
  while (at < record.size() && is_blank_or_tab(record[at])) ++at;
  return at == record.size() || record[at] == '\n';
}

std::size_t blanks_given_up(std::string_view text, std::size_t in_front) {
  const std::size_t length =
      in_front + (text.ends_with('\n') ? text.size() - 1 : text.size());
  if (length <= kLongestLine) return 0;
  // With 5 in front and 255 characters of text, 10 of them leading blanks, the length is 260 and 5
  // blanks go; with only 3 leading blanks, 3 go and the line stays too long. The return above
  // keeps the subtraction from wrapping.
  return std::min(skip_blanks(text, 0), length - kLongestLine);
}

bool is_tokenized(std::string_view first_record) {
  return !first_record.empty() &&
         static_cast<unsigned char>(first_record[0]) == kTokenizedMark;
}

SavedForm saved_form(std::string_view first_record) {
  if (first_record.empty()) return SavedForm::kText;
  switch (static_cast<unsigned char>(first_record[0])) {
    case kTokenizedMark:
      return SavedForm::kTokenized;
    case kProtectedMark:
      return SavedForm::kProtected;
    default:
      return SavedForm::kText;
  }
}

LineNumberField line_number_field(std::string_view record) {
  std::size_t begin = 0;
  while (begin < record.size() && is_blank_or_tab(record[begin])) ++begin;
  std::size_t end = begin;
  while (end < record.size() && is_digit(record[end])) ++end;
  // Gives 0 and 0, not the position behind the blanks, so text_start keeps an un-numbered record's
  // indentation.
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
    // Checked at each digit, so a long run of digits cannot overflow the 64-bit value.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::size_t text_start(std::string_view record) {
  return line_number_field(record).end;
}

bool is_number_alone(std::string_view record) {
  return is_number_alone(record, line_number_field(record));
}

// The field must come from this same record, since its end is used as an offset here.
bool is_number_alone(std::string_view record, const LineNumberField& field) {
  if (field.empty()) return false;
  const std::size_t rest = skip_blanks(record, field.end);
  return rest == record.size() || record[rest] == '\n';
}

std::size_t go_keyword_end(std::string_view text, std::size_t go_end) {
  const std::size_t word = skip_blanks(text, go_end);
  const std::size_t blanks = word - go_end;
  if (blanks == 1 && word_at(text, word, "SUB")) return word + 3;
  if (blanks == 0 || !word_at(text, word, "TO")) return std::string_view::npos;
  const std::size_t behind = word + 2;
  const char after = behind < text.size() ? text[behind] : '\0';
  // After one blank, GO TOTAL is a name; after two, the TO counts and TAL is left behind it.
  if (blanks == 1 && (is_letter_or_digit(after) || after == '.'))
    return std::string_view::npos;
  return behind;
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
    // Steps to the literal's last character, as the loop adds one: in "A:B",C:PRINT the colon at 2
    // is passed over and 7 is returned.
    if (text[i] == '"')
      i = string_end(text, i) - 1;
    else if (text[i] == ':')
      return i;
  }
  return text.size();
}

}  // namespace kv
