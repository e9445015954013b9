// The interpreter's keyword tokens: the byte or two that each reserved word
// is stored as in a tokenized program, and the spelling that LIST shows.
// One table serves both ways, listing a tokenized program and tokenizing a
// text one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kv::list {

// A token: one byte (0x81-0xF4), or a prefix byte (0xFD, 0xFE, 0xFF) and a
// second byte, held as prefix << 8 | byte.
using Token = std::uint16_t;

struct Keyword {
  Token token;
  std::string_view spelling;  // as LIST shows it, in capitals
};

// Every keyword token, in the order of their tokens.
std::span<const Keyword> keywords();

// The spelling of a token; nothing for a byte or pair that is no keyword.
std::optional<std::string_view> spelling_of(Token token);

// Whether `byte` begins a two-byte token.
constexpr bool is_token_prefix(unsigned char byte) {
  return byte >= 0xFD;
}

// The keyword spelled exactly `word` (in capitals); nothing when `word` is
// no keyword.
std::optional<Token> token_of(std::string_view word);

}  // namespace kv::list
