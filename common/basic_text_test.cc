#include "common/basic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using namespace std::literals;

TEST(BasicText, EmptyRecordsCarryNothing) {
  EXPECT_TRUE(is_empty_record(""));
  EXPECT_TRUE(is_empty_record("\n"));
  EXPECT_TRUE(is_empty_record("\rX\n"));
  EXPECT_TRUE(is_empty_record("\0X\n"sv));
  EXPECT_FALSE(is_empty_record(" \n"));
  EXPECT_FALSE(is_empty_record("X"));
}

TEST(BasicText, TheLineNumberFieldEndsAtTheFirstBlank) {
  struct Case {
    std::string_view record;
    bool numbered;
    std::size_t field_end;  // npos: no blank
    std::size_t text;
  };
  const Case cases[] = {
      {"10 PRINT X\n", true, 2, 2},
      {"100PRINT X\n", true, 8, 8},
      {"10\n", true, std::string_view::npos, 3},
      {" 10 PRINT\n", false, 0, 0},
      {"PRINT X\n", false, 5, 0},
      {"", false, std::string_view::npos, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record));
    EXPECT_EQ(has_line_number(c.record), c.numbered);
    EXPECT_EQ(line_number_end(c.record), c.field_end);
    EXPECT_EQ(text_start(c.record), c.text);
  }
}

TEST(BasicText, AStringLiteralEndsAtItsClosingQuoteOrTheRecord) {
  EXPECT_EQ(string_end(R"(PRINT "A:B" :X)", 6), 11u);
  EXPECT_EQ(string_end(R"(PRINT "A:B)", 6), 10u);
  EXPECT_EQ(string_end(R"("")", 0), 2u);
}

TEST(BasicText, DataItemsEndAtAColonOutsideQuotes) {
  EXPECT_EQ(data_items_end(R"(DATA 1,"A:B",2:PRINT)", 4), 14u);
  EXPECT_EQ(data_items_end("DATA 1,2", 4), 8u);
  EXPECT_EQ(data_items_end(R"(DATA "A:B)", 4), 9u);
  EXPECT_TRUE(is_data_statement("data 1", 0));
  EXPECT_TRUE(is_data_statement("DATA:", 0));
  EXPECT_FALSE(is_data_statement("DATAX=1", 0));
}

TEST(BasicText, WordsAreFoundInAnyCaseWhereTheyBegin) {
  EXPECT_TRUE(word_at("x then 10", 2, "THEN"));
  EXPECT_FALSE(word_at("THE", 0, "THEN"));
  EXPECT_TRUE(begins_word_at("X:ELSE", 2));
  EXPECT_FALSE(begins_word_at("XELSE", 1));
  EXPECT_FALSE(begins_word_at("A.ELSE", 2));
}

// The place of each character as the statement walk reports it: C code,
// S string, D data; upper case where a statement starts.
std::string places(std::string_view text) {
  std::string shown;
  walk_statements(text, 0, [&](std::size_t, Place place, bool start) {
    const char mark = place == Place::kCode     ? 'c'
                      : place == Place::kString ? 's'
                                                : 'd';
    shown += start ? static_cast<char>(mark - 'a' + 'A') : mark;
    return false;
  });
  return shown;
}

TEST(BasicText, TheStatementWalkKnowsStringsDataAndStatementStarts) {
  // The walk passes over the rest of a word that makes a statement start.
  EXPECT_EQ(places(R"(A "X" :B)"), "CccssccC");
  EXPECT_EQ(places("DATA 1:X"), "CdddC");
  EXPECT_EQ(places("IF A THEN B ELSE C"), "CccccccCcccC");
  EXPECT_EQ(places("XTHEN B"), "Ccccccc");
}

}  // namespace
}  // namespace kv
