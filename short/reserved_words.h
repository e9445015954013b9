// The words of the BASIC vocabulary that are never variable names.
#pragma once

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

// The kind of `word` (upper case), found with one look-up, where a list of
// comparisons for the few would take one each.
WordKind word_kind(std::string_view word);

// The reserved words as the vocabulary lists them.
std::span<const std::string_view> reserved_words();

}  // namespace kv::short_names
