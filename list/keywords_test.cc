/*
 * Checks the keyword table in both directions on sample one-byte and prefixed tokens, then on
 * values that must find nothing, then as a whole.
 */
#include "list/keywords.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::list {
namespace {

TEST(Keywords, SpellsEachTokenAndFindsItBack) {
  const struct {
    Token token;
    std::string_view spelling;
  } cases[] = {
      {0x81, "END"},    {0x89, "GOTO"},    {0xA1, "ELSE"},  {0xCE, "TAB("},
      {0xD9, "'"},      {0xE7, "="},       {0xF4, "\\"},    {0xFD8B, "EXTERR"},
      {0xFE8C, "CHAIN"}, {0xFEA8, "UNLOCK"}, {0xFF83, "MID$"}, {0xFFA5, "LOF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spelling_of(c.token), c.spelling) << std::hex << c.token;
    EXPECT_EQ(token_of(c.spelling), c.token) << c.spelling;
  }
}

TEST(Keywords, UnusedBytesAndPairsAreNoKeywords) {
  // The lister relies on the empty result: for 0xFEA4 it puts FE raw, then lists A4 alone as SWAP.
  for (const Token token : {0x9A, 0x9B, 0x9F, 0xB4, 0xCB, 0xDF, 0xF5, 0xFC,
                            0xFD87, 0xFEA4, 0xFEA6, 0xFFA6, 0x41})
    EXPECT_FALSE(spelling_of(token)) << std::hex << token;
  EXPECT_FALSE(token_of("AS"));
  EXPECT_FALSE(token_of("goto"));
}

TEST(Keywords, EverySpellingIsOneToken) {
  // A spelling held twice would leave token_of two tokens to choose from; insert reports the
  // repeat as false.
  std::set<std::string_view> spellings;
  for (const Keyword& keyword : keywords())
    EXPECT_TRUE(spellings.insert(keyword.spelling).second) << keyword.spelling;
  // Catches an entry dropped or added that the samples above miss.
  EXPECT_EQ(keywords().size(), 182u);
}

}  // namespace
}  // namespace kv::list
