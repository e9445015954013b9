/*
 * Checks the look-up of words against the vocabulary in both directions: listed words must be
 * found, and words close to them only when they are listed too. The expected answer comes from a
 * plain search of the list, which shares nothing with the letter sets and the hash table behind
 * the tested functions. GO stands apart: it has a kind of its own but is not reserved.
 */
#include "short/reserved_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kv::short_names {
namespace {

bool listed(std::string_view word) {
  const auto words = reserved_words();
  return std::find(words.begin(), words.end(), word) != words.end();
}

TEST(ReservedWords, EveryListedWordIsReserved) {
  for (std::string_view word : reserved_words())
    EXPECT_TRUE(is_reserved_word(word)) << word;
}

// The words around each listed one (its beginnings, the word with a letter,
// digit or suffix more, in lower case) are reserved exactly when they are
// listed themselves: so LEN and LEN$, ON and OUT stay apart.
TEST(ReservedWords, WordsNearAListedOneAreReservedOnlyWhenListed) {
  for (std::string_view word : reserved_words()) {
    std::vector<std::string> near;
    // Size 0 adds the empty word; the full word is left to the test above.
    for (std::size_t size = 0; size < word.size(); ++size)
      near.emplace_back(word.substr(0, size));
    for (const char* more : {"A", "Z", "1", "$", "%", "#", " "})
      near.push_back(std::string(word) + more);
    // Without its first letter LPRINT becomes PRINT and XOR becomes OR, both listed, while GOTO
    // becomes OTO, which is not.
    near.push_back(std::string(word.substr(1)));
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    near.push_back(lower);
    for (const std::string& other : near)
      EXPECT_EQ(is_reserved_word(other), listed(other))
          << "'" << other << "' near " << word;
  }
}

TEST(ReservedWords, NamesThatOnlyBeginWithAWordAreNot) {
  struct Case {
    std::string_view word;
    bool reserved;
  };
  const Case cases[] = {
      {"FORI", false},     {"THEN100", false},    {"B", false},
      {"BF", true},        {"PRINT#", true},      {"ENVIRON$", true},
      {"RANDOMIZE", true}, {"RANDOMIZER", false}, {"X0", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_reserved_word(c.word), c.reserved) << c.word;
}

TEST(WordKind, TellsTheWordsThatOpenSomethingFromNamesAndOtherWords) {
  struct Case {
    std::string_view word;
    WordKind kind;
  };
  // DATA$ has the length and the first, second and last characters of DATE$, so it passes
  // may_be_listed and starts at the same slot; only the comparison of the whole text tells them
  // apart. In the words with \xC9 that byte lies beyond the 64 characters a set can hold, and must
  // be turned away before the shift.
  const Case cases[] = {
      {"REM", WordKind::kRem},       {"COMMON", WordKind::kCommon},
      {"CHAIN", WordKind::kChain},   {"ALL", WordKind::kAll},
      {"DATA", WordKind::kData},     {"DEF", WordKind::kDef},
      {"DEFINT", WordKind::kDefInt}, {"DEFSNG", WordKind::kDefSng},
      {"DEFDBL", WordKind::kDefDbl}, {"DEFSTR", WordKind::kDefStr},
      {"GO", WordKind::kGo},         {"GOTO", WordKind::kReserved},
      {"GOSUB", WordKind::kReserved}, {"PRINT#", WordKind::kReserved},
      {"RANDOMIZE", WordKind::kReserved}, {"BF", WordKind::kReserved},
      {"REMARK", WordKind::kName},   {"DEFFNA", WordKind::kName},
      {"GO$", WordKind::kName},      {"DATA$", WordKind::kName},
      {"rem", WordKind::kName},      {"GOT", WordKind::kName},
      {"X0", WordKind::kName},       {"A", WordKind::kName},
      {"", WordKind::kName},
      // Words a first letter, length, second or last character apart.
      {"READ", WordKind::kReserved}, {"RATE", WordKind::kName},
      {"REAL", WordKind::kName},     {"SIN", WordKind::kReserved},
      {"SUM", WordKind::kName},      {"AS", WordKind::kReserved},
      {"A$", WordKind::kName},       {"ON", WordKind::kReserved},
      {"O", WordKind::kName},        {"R\xC9M", WordKind::kName},
      {"INPUT", WordKind::kReserved}, {"INDEX", WordKind::kName},
      {"INPUX", WordKind::kName},    {"RE\xC9", WordKind::kName},
  };
  for (const Case& c : cases)
    EXPECT_EQ(word_kind(c.word), c.kind) << "'" << c.word << "'";
  EXPECT_FALSE(is_reserved_word("GO"));
}

// A listed word that the letter sets turned away would never reach the hash table and would come
// back as kName.
TEST(WordKind, KnowsEveryListedWord) {
  for (std::string_view word : reserved_words())
    EXPECT_NE(word_kind(word), WordKind::kName) << word;
}

}  // namespace
}  // namespace kv::short_names
