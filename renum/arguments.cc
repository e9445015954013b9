/*
 * Splits the text at its commas and reads up to three fields of digits, each empty one keeping its
 * default. parse_arguments collects them in a local Arguments and copies it out only at the end,
 * so a refused text leaves the caller's value as it was.
 */
#include "renum/arguments.h"

#include <vector>

#include "common/basic_text.h"

namespace kv::renum {

namespace {

std::string_view trimmed(std::string_view field) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
    field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
    field.remove_suffix(1);
  return field;
}

std::vector<std::string_view> split_at_commas(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = text.find(',');
    // Without a comma left, substr takes the whole rest. Empty text therefore still gives one
    // empty field, and fields[0] always exists.
    fields.push_back(trimmed(text.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

// An empty field leaves `value` alone.  Digits only: a sign, a fraction or
// an exponent is no line number.
bool read_field(std::string_view field, std::int32_t& value) {
  if (field.empty()) return true;
  std::int32_t number = 0;
  for (const char c : field) {
    if (!is_digit(c)) return false;
    number = number * 10 + (c - '0');
    // Checked after each digit, so the product above never exceeds 655299 and cannot overflow,
    // however long the field is.
    if (number > kLastLineNumber) return false;
  }
  value = number;
  return true;
}

}  // namespace

ArgumentError parse_arguments(std::string_view text, Arguments& arguments) {
  const std::vector<std::string_view> fields = split_at_commas(text);
  if (fields.size() > 3) return ArgumentError::kNotANumber;
  Arguments read;
  if (!read_field(fields[0], read.new_start)) return ArgumentError::kNotANumber;
  // An empty `old` must stay unset and not become 0, which is a valid line number.
  if (fields.size() > 1 && !fields[1].empty()) {
    std::int32_t old = 0;
    if (!read_field(fields[1], old)) return ArgumentError::kNotANumber;
    read.old_start = old;
  }
  if (fields.size() > 2 && !read_field(fields[2], read.step))
    return ArgumentError::kNotANumber;
  if (read.step == 0) return ArgumentError::kZeroStep;
  arguments = read;
  return ArgumentError::kNone;
}

}  // namespace kv::renum
