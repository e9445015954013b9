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

inline constexpr std::size_t kLongestListedWord = 12;

// For each first letter A to Z and each length, a set of characters of
// the words of that letter and length that word_kind knows: bit c - 32 for
// character c, which is from 32 to 95 in any word of the vocabulary.
using CharacterSets =
    std::array<std::array<std::uint64_t, kLongestListedWord + 1>, 26>;
// Their second characters (the one letter of a word of one letter counts
// as its second) and their last ones.
extern const CharacterSets kListedSeconds;
extern const CharacterSets kListedLasts;

// Whether the word's first letter, length, second and last character may
// be those of a word that word_kind knows.  Most names of a program are
// not, and these look-ups, inline, turn nearly all of them away before the
// hash table's probe.  The first letter and the length alone let most
// names of ordinary lines through (RATE, SUM, INDEX, CHOICE); with the
// second and the last character kv-short takes a tenth less time on a
// million such lines.
inline bool may_be_listed(std::string_view word) {
  const std::size_t size = word.size();
  if (size == 0 || size > kLongestListedWord) return false;
  const unsigned first = static_cast<unsigned char>(word[0]) - 'A';
  const unsigned second =
      static_cast<unsigned char>(word[size > 1 ? 1 : 0]) - 32u;
  const unsigned last = static_cast<unsigned char>(word[size - 1]) - 32u;
  return first < 26 && second < 64 && last < 64 &&
         ((kListedSeconds[first][size] >> second) & 1) != 0 &&
         ((kListedLasts[first][size] >> last) & 1) != 0;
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
