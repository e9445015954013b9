/*
 * Pins down the reading rules of basic_text.h with small records whose results can be counted by
 * hand. Most tests run a table of cases through one function or a group of related ones, so a new
 * edge case is usually one more row. The statement walk is checked through places, which turns its
 * callbacks into a string of marks that can be compared at once.
 */
#include "common/basic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/text.h"

namespace kv {
namespace {

using namespace std::literals;
constexpr std::size_t npos = std::string_view::npos;

TEST(BasicText, EmptyRecordsCarryNothing) {
  // The sv suffix keeps the embedded NULs. As a plain literal, " \0\n" would shrink to a single
  // blank and count as empty.
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"\n", true},
      {"\0X\n"sv, true},
      {" \n", true},
      {"  \t \n", true},
      {"   ", true},
      {"\r\n", true},
      {"\r\r", true},
      {"\r \n", true},
      // The text behind a carriage return is a line of its own.
      {"\rX\n", false},
      {"X", false},
      {" X\n", false},
      {" \0\n"sv, false},
  };
  for (const auto& [record, empty] : cases)
    EXPECT_EQ(is_empty_record(record), empty) << visible(record);
}

TEST(BasicText, CarriageReturnsAtTheStartEndEmptyLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"\rX\n", "X\n"},     {"\r\r10 A\n", "10 A\n"}, {"\r", ""},
      {"X\rY\n", "X\rY\n"}, {" \rX\n", " \rX\n"},     {"", ""},
  };
  // Each pair is copied, because drop_leading_carriage_returns edits record in place; the view
  // version must therefore be checked first.
  for (auto [record, text] : cases) {
    EXPECT_EQ(without_leading_carriage_returns(record), text);
    drop_leading_carriage_returns(record);
    EXPECT_EQ(record, text);
  }
}

TEST(BasicText, TheLineNumberIsTheRunOfDigitsBehindAnyBlanks) {
  struct Case {
    std::string_view record;
    std::string_view digits;  // empty: un-numbered
    // Counts from the start of the record, blanks included: three blanks and two digits put the
    // text of "   20 END" at 5.
    std::size_t text;
    bool alone;
  };
  const Case cases[] = {
      {"10 PRINT X\n", "10", 2, false},
      {"100PRINT X\n", "100", 3, false},
      {"10A=5 :PRINT A\n", "10", 2, false},
      {"0REM NOTE\n", "0", 1, false},
      {" 10 GOSUB 30\n", "10", 3, false},
      {"   20 END", "20", 5, false},
      {" \t20 END", "20", 4, false},
      {"10\n", "10", 2, true},
      {"10", "10", 2, true},
      {" 10  \n", "10", 3, true},
      {"PRINT X\n", "", 0, false},
      {"  PRINT 10\n", "", 0, false},
      {"", "", 0, false},
      {"  ", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record));
    EXPECT_EQ(has_line_number(c.record), !c.digits.empty());
    EXPECT_EQ(line_number_digits(c.record), c.digits);
    EXPECT_EQ(text_start(c.record), c.text);
    EXPECT_EQ(is_number_alone(c.record), c.alone);
  }
}

TEST(BasicText, ALineNumberTooLargeToHoldHasNoValue) {
  EXPECT_EQ(line_number_value("0 A"), 0);
  EXPECT_EQ(line_number_value(" 65529 A"), 65529);
  EXPECT_EQ(line_number_value("2147483647 X"), 2147483647);
  EXPECT_EQ(line_number_value("2147483648 X"), std::nullopt);
  // This is 2^32 + 1, which would come out as 1 if it were cut to 32 bits.
  EXPECT_EQ(line_number_value("4294967297 X"), std::nullopt);
  // Too large even for 64 bits, so the range check has to stop the loop before the digits run out.
  EXPECT_EQ(line_number_value("99999999999999999999 X"), std::nullopt);
  // The limit applies to the value, not to the count of digits.
  EXPECT_EQ(line_number_value("00000000000000000010 X"), 10);
  EXPECT_EQ(line_number_value("PRINT"), std::nullopt);
}

TEST(BasicText, GoIsAKeywordOnlyWhereTheInterpreterReadsOne) {
  struct Case {
    std::string_view text;  // GO ends at 2
    std::size_t end;        // npos: GO is a name
  };
  // SUB needs exactly one blank before it, while TO accepts more.
  const Case cases[] = {
      {"GO SUB 10", 6},  {"go sub 10", 6},   {"GO SUBTOTAL", 6},
      {"GO  SUB", npos}, {"GO TO 10", 5},    {"GO TO:X=1", 5},
      {"GO  TOTAL", 6},  {"GO TOTAL", npos}, {"GO TO.X", npos},
      {"GO", npos},      {"GO=1", npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(go_keyword_end(c.text, 2), c.end);
  }
}

TEST(BasicText, AStringLiteralEndsAtItsClosingQuoteOrTheRecord) {
  EXPECT_EQ(string_end(R"(PRINT "A:B" :X)", 6), 11u);
  // With no closing quote the result is the record's size, 10.
  EXPECT_EQ(string_end(R"(PRINT "A:B)", 6), 10u);
  EXPECT_EQ(string_end(R"("")", 0), 2u);
}

TEST(BasicText, DataItemsEndAtAColonOutsideQuotes) {
  // The colon at 9 is inside quotes and is passed over; the one at 14 ends the items.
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
  // Returning false keeps the walk going to the end of the text.
  walk_statements(text, 0, [&](std::size_t, Place place, bool start) {
    const char mark = place == Place::kCode     ? 'c'
                      : place == Place::kString ? 's'
                                                : 'd';
    shown += start ? static_cast<char>(mark - 'a' + 'A') : mark;
    return false;
  });
  return shown;
}

// An opening quote is still reported as code, its closing quote as part of the string.
TEST(BasicText, TheStatementWalkKnowsStringsDataAndStatementStarts) {
  // The walk passes over the rest of a word that makes a statement start.
  EXPECT_EQ(places(R"(A "X" :B)"), "CccssccC");
  // Five marks for eight characters: D is reported as code, ATA is skipped, and the blank, the 1
  // and the colon count as data.
  EXPECT_EQ(places("DATA 1:X"), "CdddC");
  // THEN and ELSE each give one lower-case mark. The blank behind them leaves the statement start
  // pending, so B and C get the capitals.
  EXPECT_EQ(places("IF A THEN B ELSE C"), "CccccccCcccC");
  // THEN continues a name here, so nothing is skipped and all seven characters are reported.
  EXPECT_EQ(places("XTHEN B"), "Ccccccc");
}

}  // namespace
}  // namespace kv
