// The string operations that the passes apply to records: tab replacement,
// substring search, number conversion, upper-casing, and text made safe to
// show or formatted printf-style.  Reading and writing files is files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The byte that ends the data of a DOS text file and that every result
// file carries after its last record.
inline constexpr char kEndMarker = 26;

// Replaces every tab of the record by one blank; the length stays.
void replace_tabs(std::string& record);
// The same, but a tab inside a string literal stays: BASIC prints it, so a
// blank there would change what the program does.
void replace_tabs_outside_strings(std::string& record);
// The same for a record that is not to be changed: the record itself when
// it holds no tab, otherwise `copy` with the tabs replaced.
std::string_view tabs_outside_strings_replaced(std::string_view record,
                                               std::string& copy);

// Position of the first occurrence of `pattern` in `text` at or after
// `start`, counted from the beginning of `text`; -1 when there is none or
// the pattern is empty.
int find_text(std::string_view text, std::string_view pattern, int start = 0);

// Decimal text to a signed 32-bit number: leading blanks and tabs, one
// optional sign, then digits up to the first non-digit.  Never fails: text
// without digits gives 0, and overflow wraps modulo 2^32.
std::int32_t to_number(std::string_view text);

// Whether two short texts, such as a name and a word, are the same: a
// loop the compiler keeps in place, where == calls memcmp.
constexpr bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the text holds a letter from a to z.
bool has_lower_case_letter(std::string_view text);

// Changes the letters a to z, and nothing else, to upper case.
void upper_case(std::string& text);
std::string upper_cased(std::string_view text);

// The text as it may safely be shown on a terminal: control characters
// other than tab and line feed become a caret form (^[ for ESC, ^? for
// DEL), so that a file cannot send escape sequences to the user's screen.
std::string visible(std::string_view text);

// printf-style formatting into a string ("%X" for upper-case hex digits).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kv
