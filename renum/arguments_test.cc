/*
 * Checks parse_arguments with accepted texts, texts that are no line numbers, and a step of zero,
 * comparing both the returned error and the Arguments left behind.
 */
#include "renum/arguments.h"

#include <gtest/gtest.h>

namespace kv::renum {
namespace {

TEST(ParseArguments, TakesEachFieldOrItsDefault) {
  struct Case {
    const char* text;
    Arguments expected;
  };
  // 65529 is the highest number accepted; leading zeros do not matter, so 0010 is 10.
  const Case cases[] = {
      {"", {10, std::nullopt, 10}},         {"100", {100, std::nullopt, 10}},
      {"1000,,5", {1000, std::nullopt, 5}}, {",,5", {10, std::nullopt, 5}},
      {"100,250,1", {100, 250, 1}},         {",250", {10, 250, 10}},
      {"100,", {100, std::nullopt, 10}},    {" 100 , 250 , 1 ", {100, 250, 1}},
      {"0,0,65529", {0, 0, 65529}},         {"0010", {10, std::nullopt, 10}},
  };
  for (const Case& c : cases) {
    Arguments read;
    EXPECT_EQ(parse_arguments(c.text, read), ArgumentError::kNone) << c.text;
    EXPECT_EQ(read, c.expected) << c.text;
  }
}

TEST(ParseArguments, RefusesWhatIsNoLineNumber) {
  for (const char* text :
       {"A", "10A", "-10", "+10", "1.5", "1E3", "65530", "100000000000", "1 0",
        "10,20,30,40", "10;20", "&H10"}) {
    Arguments read;
    // 77 is neither the default 10 nor a number in the texts, so both a reset and a partly stored
    // result would show, such as the 10 of "10,20,30,40".
    read.new_start = 77;
    EXPECT_EQ(parse_arguments(text, read), ArgumentError::kNotANumber) << text;
    EXPECT_EQ(read.new_start, 77) << text << ": changed on refusal";
  }
}

TEST(ParseArguments, RefusesAStepOfZero) {
  Arguments read;
  EXPECT_EQ(parse_arguments("100,,0", read), ArgumentError::kZeroStep);
  // The value counts, not the spelling: 000 is zero too.
  EXPECT_EQ(parse_arguments(",,000", read), ArgumentError::kZeroStep);
}

}  // namespace
}  // namespace kv::renum
