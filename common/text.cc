/*
 * Works on single records and short texts, byte by byte and without regard to locale; no function
 * keeps state between calls. Tab replacement outside strings searches for a tab first, so that a
 * record without one costs a single search. Text for the terminal goes through visible, on which
 * the one-line form builds.
 */
#include "common/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/basic_text.h"

namespace kv {

void replace_tabs(std::string& record) {
  for (char& c : record)
    if (c == '\t') c = ' ';
}

void replace_tabs_outside_strings(std::string& record) {
  // Every record passes here, and few hold a tab: one search settles them.
  if (!holds_byte(record, '\t')) return;
  // Each quote flips the state, so a doubled quote inside a literal flips it twice and leaves it
  // as it was.
  bool in_string = false;
  for (char& c : record) {
    if (c == '"')
      in_string = !in_string;
    else if (c == '\t' && !in_string)
      c = ' ';
  }
}

std::string_view tabs_outside_strings_replaced(std::string_view record,
                                               std::string& copy) {
  // The result views either the caller's record or `copy`, so it lasts only as long as that one
  // stays unchanged.
  if (!holds_byte(record, '\t')) return record;
  copy.assign(record);
  replace_tabs_outside_strings(copy);
  return copy;
}

int find_text(std::string_view text, std::string_view pattern, int start) {
  // A negative start must be refused before the cast, which would make it a huge position. A start
  // equal to the size passes, and the search then finds nothing.
  if (pattern.empty() || start < 0 ||
      static_cast<std::size_t>(start) > text.size())
    return -1;
  const std::size_t at = text.find(pattern, static_cast<std::size_t>(start));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::int32_t to_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps by definition; the cast back to signed is
  // modular since C++20.
  std::uint32_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  // Negation also wraps: 12 becomes 4294967284, which the cast turns into -12.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

// Every record of a run may come here: a loop without an early end, which
// the compiler turns into a few wide comparisons.
bool has_lower_case_letter(std::string_view text) {
  // The cast to unsigned char wraps bytes below 'a' to large values: 'A' gives -32, hence 224,
  // which fails the test against 26.
  unsigned found = 0;
  for (const char c : text)
    found |= static_cast<unsigned char>(c - 'a') < 26u;
  return found != 0;
}

void upper_case(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string upper_cased(std::string_view text) {
  std::string copy(text);
  upper_case(copy);
  return copy;
}

std::string visible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == '\n' || (byte >= 32 && byte != 127)) {
      shown += c;
    } else {
      shown += '^';
      // ESC is 27, and 27 + 64 is '['. DEL would give 191, so it has its own sign.
      shown += byte == 127 ? '?' : static_cast<char>(byte + 64);
    }
  }
  return shown;
}

std::string visible_on_one_line(std::string_view text) {
  std::string shown;
  for (char c : visible(text))
    shown += c == '\n' ? std::string("^J") : std::string(1, c);
  return shown;
}

std::string error_text(int error) {
  char buffer[256];
  // This form of strerror_r returns the text's address, which need not be `buffer`, so only the
  // returned pointer is used.
  return ::strerror_r(error, buffer, sizeof buffer);
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // The measuring call uses up `args`, so the writing call needs a copy taken beforehand.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  // The extra one admits the terminating NUL, which lands on the string's own terminator. A
  // negative size, meaning a formatting error, yields an empty string.
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

}  // namespace kv
