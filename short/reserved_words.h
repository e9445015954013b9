// The words of the BASIC vocabulary that are never variable names.
#pragma once

#include <span>
#include <string_view>

namespace kv::short_names {

// True when `word` (upper case) is one of the reserved words, character for
// character.  Runs that merely begin with a reserved word (FORI, THEN100)
// are not reserved: BASIC reads them as names too.
bool is_reserved_word(std::string_view word);

// The reserved words as the vocabulary lists them.
std::span<const std::string_view> reserved_words();

}  // namespace kv::short_names
