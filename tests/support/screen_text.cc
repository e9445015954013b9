/*
 * Matches a string against the shape of a time and copies a stretch of one console row, one byte
 * per column.
 */
#include "tests/support/screen_text.h"

namespace kv::test {

bool looks_like_time(std::string_view text) {
  constexpr std::string_view kShape = "99:99:99.99";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // Ranges are not checked: 99:99:99.99 passes as well.
    if (kShape[i] == '9' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

std::string row_text(const Console& console, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col)
    text += static_cast<char>(console.read_char(row, col));
  return text;
}

}  // namespace kv::test
