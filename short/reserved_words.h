// The words of the BASIC vocabulary that are never variable names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::short_names {

// True when `word` (upper case) is one of the reserved words, character for
// character.  Runs that merely begin with a reserved word (FORI, THEN100)
// are not reserved: BASIC reads them as names too.
bool is_reserved_word(std::string_view word);

// What a word is to the scan of names.  Every word but a few is a name or
// a reserved word that merely ends where it ends; the few open something.
enum class WordKind : std::uint8_t {
  kName,      // no reserved word
  kReserved,  // any reserved word not below
  kRem,       // the rest of the record is a comment
  kCommon,
  kChain,
  kAll,
  kData,
  kDef,       // the word after it is no variable
  kDefInt,
  kDefSng,
  kDefDbl,
  kDefStr,
  kGo,        // no reserved word, but GO TO and GO SUB written apart
};

// For each first letter A to Z, the lengths of the words that word_kind
// knows and that begin with it (bit n for n letters).
extern const std::array<std::uint32_t, 26> kListedLengths;
inline constexpr std::size_t kLongestListedWord = 31;

// Whether a word of this first letter and length may be one word_kind
// knows.  Most names of a program are not, and this one look-up, inline,
// turns nearly all of them away before the hash table's probe.
inline bool may_be_listed(std::string_view word) {
  const char first = word.empty() ? '\0' : word[0];
  return first >= 'A' && first <= 'Z' && word.size() <= kLongestListedWord &&
         ((kListedLengths[first - 'A'] >> word.size()) & 1) != 0;
}

// The kind of a word that may_be_listed.
WordKind listed_word_kind(std::string_view word);

// The kind of `word` (upper case), found with one look-up, where a list of
// comparisons for the few would take one each.
inline WordKind word_kind(std::string_view word) {
  return may_be_listed(word) ? listed_word_kind(word) : WordKind::kName;
}

// The reserved words as the vocabulary lists them.
std::span<const std::string_view> reserved_words();

}  // namespace kv::short_names
