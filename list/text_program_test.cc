#include "list/text_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/test_bytes.h"

namespace kv::list {
namespace {

// The lines loaded, as "number:hex of the body".
std::vector<std::string> lines_of(const LoadResult& result) {
  std::vector<std::string> lines;
  for (const TokenizedLine& line : result.program)
    lines.push_back(std::to_string(line.number) + ":" + hex(line.body));
  return lines;
}

TEST(TextProgram, LinesInTheOrderOfTheirNumbers) {
  const LoadResult result = load_text_program(
      "20 PRINT\r\n"
      "10 A=1\n"
      "30 END\n"
      "20 STOP\n"  // typed again: replaces the earlier line 20
      "30\n");     // a number alone: removes line 30
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(lines_of(result),
            (std::vector<std::string>{"10:41 e7 12", "20:90"}));
}

TEST(TextProgram, HowTheLineNumberIsRead) {
  const struct {
    std::string_view text;
    std::string_view line;
  } cases[] = {
      {"10 A", "10:41"},
      {"10A", "10:41"},
      {"010 A", "10:41"},
      {"  \t10 A", "10:41"},
      // Blanks and tabs among the digits are read over.
      {"1 0 A", "10:41"},
      {"1\t0 A", "10:41"},
      // One blank behind the number is skipped, more stay, a tab stays.
      {"10   A", "10:20 20 41"},
      {"10\tA", "10:09 41"},
      // Line 0 keeps its blank.
      {"0 A", "0:20 41"},
      {"0A", "0:41"},
      {"65529 A", "65529:41"},
      // A NUL ends the line.
      {std::string_view("10 A\0B", 6), "10:41"},
  };
  for (const auto& c : cases) {
    const LoadResult result = load_text_program(c.text);
    ASSERT_TRUE(result.ok()) << c.text;
    EXPECT_EQ(lines_of(result), std::vector<std::string>{std::string(c.line)})
        << c.text;
  }
}

TEST(TextProgram, RecordsWithoutALine) {
  // Empty records, blanks and tabs, and a record that begins with a NUL
  // hold no line; a carriage return ends a line as a line feed does.
  const LoadResult result =
      load_text_program(std::string_view("\n   \n\t\n\0"
                                         "20 B\n10 A\r20 C\r\n\r\n",
                                         26));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(lines_of(result), (std::vector<std::string>{"10:41", "20:43"}));
}

TEST(TextProgram, RefusedRecordsAreNamed) {
  const struct {
    std::string_view text;
    LoadError error;
    std::string_view record;
    std::size_t record_number;
    std::optional<std::uint16_t> last_line;
  } cases[] = {
      {"10 A\nPRINT 1\n20 B\n", LoadError::kDirectStatement, "PRINT 1", 2, 10},
      {"-10 A\n", LoadError::kDirectStatement, "-10 A", 1, std::nullopt},
      {"10 A\n20 B\rC\n", LoadError::kDirectStatement, "20 B\rC", 2, 20},
      {"10 A\n65530 B\n", LoadError::kLineNumberTooLarge, "65530 B", 2, 10},
      {"6553 0 B\n", LoadError::kLineNumberTooLarge, "6553 0 B", 1,
       std::nullopt},
      {"99999999 A\n", LoadError::kLineNumberTooLarge, "99999999 A", 1,
       std::nullopt},
      // A number alone where no line has it; blanks, tabs and characters
      // stored as blanks are nothing either.
      {"10 A\n15\n", LoadError::kUndefinedLine, "15", 2, 10},
      {"10 A\n15  \n", LoadError::kUndefinedLine, "15  ", 2, 10},
      {"15 \x80\n", LoadError::kUndefinedLine, "15 \x80", 1, std::nullopt},
      {"10 A=&H10000\n", LoadError::kOverflow, "10 A=&H10000", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const LoadResult result = load_text_program(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_EQ(result.record, c.record) << c.text;
    EXPECT_EQ(result.record_number, c.record_number) << c.text;
    EXPECT_EQ(result.last_line, c.last_line) << c.text;
  }
  EXPECT_EQ(load_error_message(LoadError::kDirectStatement),
            "Direct statement in file");
  EXPECT_EQ(load_error_message(LoadError::kUndefinedLine),
            "Undefined line number");
  EXPECT_EQ(load_error_message(LoadError::kOverflow), "Overflow");
}

TEST(TextProgram, NothingIsAddedAfterARefusal) {
  TextProgramLoader loader;
  EXPECT_TRUE(loader.add("10 A\n"));
  EXPECT_FALSE(loader.add("B\n"));
  EXPECT_FALSE(loader.add("20 C\n"));
  const LoadResult result = loader.finish();
  EXPECT_EQ(result.error, LoadError::kDirectStatement);
  EXPECT_EQ(result.record_number, 2u);
  EXPECT_EQ(lines_of(result), std::vector<std::string>{"10:41"});
}

TEST(TextProgram, ALongLineIsKeptWhole) {
  // The interpreter loads lines of up to 255 characters; a longer one is
  // kept whole, not cut.
  const std::string text = "10 REM " + std::string(1000, 'x') + "\n";
  const LoadResult result = load_text_program(text);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.program.size(), 1u);
  EXPECT_EQ(result.program[0].body.size(), 1002u);
}

}  // namespace
}  // namespace kv::list
