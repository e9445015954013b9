// How the screen's code page 437 bytes look on a terminal of today.
#pragma once

#include <string>

namespace kv {

// The UTF-8 form of a code point of the Basic Multilingual Plane.
std::string utf8_encode(char32_t code);

// The UTF-8 form of a code page 437 byte; blank for 0.
std::string cp437_to_utf8(unsigned char c);
// A plain ASCII stand-in: line drawing as + = | -, other non-ASCII as ?.
char cp437_to_ascii(unsigned char c);

}  // namespace kv
