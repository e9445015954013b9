// The bytes of a tokenized line that stand for numbers, and how many bytes
// of the number follow each.  Both the reading of a tokenized file and its
// listing step over a number whole: its bytes may hold any value, a 00
// that would otherwise end the line among them.
#pragma once

#include <cstddef>

namespace kv::list {

inline constexpr unsigned char kOctalToken = 0x0B;        // &O, 2 bytes
inline constexpr unsigned char kHexToken = 0x0C;          // &H, 2 bytes
inline constexpr unsigned char kLinePointerToken = 0x0D;  // 2 bytes
inline constexpr unsigned char kLineNumberToken = 0x0E;   // 2 bytes
inline constexpr unsigned char kByteToken = 0x0F;         // 0-255, 1 byte
inline constexpr unsigned char kZeroToken = 0x11;         // 0x11-0x1B: 0-10
inline constexpr unsigned char kTenToken = 0x1B;
inline constexpr unsigned char kIntegerToken = 0x1C;  // signed, 2 bytes
inline constexpr unsigned char kSingleToken = 0x1D;   // 4 bytes
inline constexpr unsigned char kDoubleToken = 0x1F;   // 8 bytes

// How many bytes of a number follow `byte`; 0 for a byte that stands for a
// number alone (0 to 10) and for every other byte.
constexpr std::size_t number_payload(unsigned char byte) {
  switch (byte) {
    case kOctalToken:
    case kHexToken:
    case kLinePointerToken:
    case kLineNumberToken:
    case kIntegerToken:
      return 2;
    case kByteToken:
      return 1;
    case kSingleToken:
      return 4;
    case kDoubleToken:
      return 8;
    default:
      return 0;
  }
}

// Whether `byte` begins a number.
constexpr bool is_number_token(unsigned char byte) {
  return number_payload(byte) > 0 || (byte >= kZeroToken && byte <= kTenToken);
}

}  // namespace kv::list
