/*
 * Builds tokenized files in memory and checks the lines and the error that read_tokenized_file
 * gives back. Whole programs come first, then numbers whose bytes hold 00, then a table of files
 * that are refused, each with the line numbers its error must carry.
 */
#include "list/tokenized_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::list {
namespace {

using Kind = TokenizedFileError::Kind;
using namespace std::string_literals;

// A record: a pointer that is never followed, the number, the text, 00.
std::string record(std::uint16_t number, const std::string& text) {
  // The s suffix makes the whole sum a std::string, so the 00 bytes in it are kept.
  return "\x34\x12"s + static_cast<char>(number & 0xFF) +
         static_cast<char>(number >> 8) + text + '\0';
}
const std::string kEnd = "\0\0\x1a"s;

TEST(TokenizedFile, ReadsTheRecordsOneAfterTheOther) {
  // 65535 is accepted: the reader asks only that the numbers rise, not that they stop at 65529.
  const TokenizedFile file = read_tokenized_file(
      "\xff" + record(10, "\x91") + record(65535, "A") + kEnd + "junk");
  EXPECT_EQ(file.error, std::nullopt);
  EXPECT_EQ(file.program,
            (TokenizedProgram{{10, "\x91"}, {65535, "A"}}));
  EXPECT_EQ(read_tokenized_file("\xff\0\0\x1a"s).program, TokenizedProgram{});
  EXPECT_EQ(read_tokenized_file("\xff\0\0"s).error, std::nullopt);
}

// A number's bytes may hold a 00 that ends no line, in a string too; the
// line ends at the first 00 behind them.
TEST(TokenizedFile, StepsOverTheBytesOfEachNumber) {
  // Behind 1C come two bytes, 00 01, behind 0E inside the quotes 00 00, and behind 1F eight zeros.
  // None of them ends the line; the 00 that record appends does.
  const std::string text = "\x91\x1c\x00\x01\"\x0e\x00\x00\"\x1f"s + std::string(8, '\0');
  const TokenizedFile file =
      read_tokenized_file("\xff" + record(10, text) + record(20, "B") + kEnd);
  ASSERT_EQ(file.error, std::nullopt);
  EXPECT_EQ(file.program, (TokenizedProgram{{10, text}, {20, "B"}}));
}

TEST(TokenizedFile, RefusesAFileThatIsNoWholeProgram) {
  const struct {
    const char* what;
    // The literal of "a line cut" is in two pieces because B and C are hex digits and would
    // otherwise be taken into the \x00 escape.
    std::string bytes;
    TokenizedFileError error;
  } cases[] = {
      {"empty", "", {Kind::kEmpty, {}, {}}},
      {"protected", "\xfe\x01\x02", {Kind::kProtected, {}, {}}},
      {"text", "10 PRINT\r\n", {Kind::kNotTokenized, {}, {}}},
      {"the mark alone", "\xff", {Kind::kNoEnd, {}, {}}},
      {"no end", "\xff" + record(10, "A"), {Kind::kNoEnd, {}, 10}},
      {"half a pointer", "\xff" + record(10, "A") + "\x01",
       {Kind::kTruncated, {}, 10}},
      {"no number", "\xff" + record(10, "A") + "\x01\x02\x14",
       {Kind::kTruncated, {}, 10}},
      {"a line cut", "\xff" + record(10, "A") + "\x01\x02\x14\x00" "BC"s,
       {Kind::kTruncated, 20, 10}},
      {"a number cut", "\xff\x01\x02\x0a\x00\x1d\x00\x00"s,
       {Kind::kTruncated, 10, {}}},
      {"down", "\xff" + record(20, "A") + record(10, "B") + kEnd,
       {Kind::kOutOfOrder, 10, 20}},
      {"repeated", "\xff" + record(20, "A") + record(20, "B") + kEnd,
       {Kind::kOutOfOrder, 20, 20}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_tokenized_file(c.bytes).error, c.error) << c.what;
}

}  // namespace
}  // namespace kv::list
