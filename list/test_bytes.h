// For the tests: bytes written and shown as hex, "41 e7 12".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kv::list {

inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // Takes two characters at a time, so blanks may stand between pairs but not inside one.
    bytes += static_cast<char>(
        std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

inline std::string hex(std::string_view bytes) {
  std::string text;
  char two[4];
  for (const char c : bytes) {
    // Without the cast a negative char would be widened with its sign, and e7 would print as more
    // than two digits.
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    if (!text.empty()) text += ' ';
    text += two;
  }
  return text;
}

}  // namespace kv::list
