// The string operations that the passes apply to records: tab replacement,
// substring search, number conversion, upper-casing, and text made safe to
// show or formatted printf-style.  Reading and writing files is files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

// The byte that ends the data of a DOS text file and that every result
// file carries after its last record.
inline constexpr char kEndMarker = 26;

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at `at` that is `byte`: bit i for
// at[i].
inline unsigned bytes_among_sixteen(const char* at, char byte) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}
#endif

// One bit for each of the 64 bytes at `at` that is one of `Bytes`, bit i
// for at[i]: most lines are short, and a search from each line's start
// costs a mispredicted exit per line, so the bytes sought among 64 are
// marked at once and taken bit by bit.
template <char... Bytes>
inline std::uint64_t bytes_among_64(const char* at) {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 16)
    mask |= std::uint64_t{(bytes_among_sixteen(at + i, Bytes) | ...)} << i;
#else
  for (int i = 0; i < 64; ++i)
    if (((at[i] == Bytes) || ...)) mask |= std::uint64_t{1} << i;
#endif
  return mask;
}

// The LFs among the 64 bytes at `at`, as bytes_among_64 marks them.
inline std::uint64_t line_feeds_among_64(const char* at) {
  return bytes_among_64<'\n'>(at);
}

// Position of the first `byte` among the `size` bytes at `at`; `size` when
// there is none.  Every record is searched for its line end and its tabs,
// and most records are short: for them a call of memchr costs more than
// the search itself.  So the first 64 bytes are searched here, inline and
// sixteen at a time where the processor has SSE2, and only a longer rest
// by memchr.  The passes over a million lines spend a tenth less time.
inline std::size_t find_byte(const char* at, std::size_t size, char byte) {
  constexpr std::size_t kInline = 64;
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto found_among_sixteen = [&](std::size_t from) {
    return bytes_among_sixteen(at + from, byte);
  };
  if (size >= 16) {
    for (; i + 16 <= size && i < kInline; i += 16)
      if (const unsigned found = found_among_sixteen(i))
        return i + static_cast<std::size_t>(__builtin_ctz(found));
    if (i < kInline && i < size) {
      // A rest shorter than sixteen bytes is looked at among the last
      // sixteen, which overlap those already passed.
      const std::size_t last = size - 16;
      const unsigned found = found_among_sixteen(last) >> (i - last);
      return found ? i + static_cast<std::size_t>(__builtin_ctz(found)) : size;
    }
  }
#endif
  for (; i < size && i < kInline; ++i)
    if (at[i] == byte) return i;
  if (i == size) return size;
  const void* found = std::memchr(at + i, byte, size - i);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - at)
               : size;
}

// Position of the first `byte` of `text` at or after `from` (at most its
// size); the size of `text` when there is none.
inline std::size_t find_byte(std::string_view text, char byte,
                             std::size_t from = 0) {
  return from + find_byte(text.data() + from, text.size() - from, byte);
}

// Whether the text holds `byte`.
inline bool holds_byte(std::string_view text, char byte) {
  return find_byte(text, byte) < text.size();
}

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
// The same, with a line feed shown as well (^J): a name on a line of its
// own.
std::string visible_on_one_line(std::string_view text);

// The system's text for an errno value ("No such file or directory"), safe
// on any thread.
std::string error_text(int error);

// printf-style formatting into a string ("%X" for upper-case hex digits).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kv
