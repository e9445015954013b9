#include "common/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace kv {
namespace {

using namespace std::literals;

// The search looks at sixteen bytes at a time and hands a long rest to the
// library: the first byte wanted must be found wherever it stands, in
// texts of every length around those steps, and nothing where there is
// none.
TEST(FindByte, FindsTheFirstWhereverItStands) {
  for (std::size_t size = 0; size <= 150; ++size) {
    std::string text(size + 16, 'x');
    text.replace(size, 16, 16, '\t');  // beyond the size: never found
    EXPECT_EQ(find_byte(text.data(), size, '\t'), size) << size;
    for (std::size_t first = 0; first < size; ++first) {
      std::string with = text;
      with[first] = '\t';
      if (first + 1 < size) with[size - 1] = '\t';
      EXPECT_EQ(find_byte(with.data(), size, '\t'), first)
          << size << " " << first;
      EXPECT_TRUE(holds_byte(std::string_view(with.data(), size), '\t'));
    }
  }
}

TEST(FindByte, InATextFromAPosition) {
  const std::string_view text = "R1 R2 R3";
  std::vector<std::size_t> found;
  for (std::size_t r = find_byte(text, 'R'); r < text.size();
       r = find_byte(text, 'R', r + 1))
    found.push_back(r);
  EXPECT_EQ(found, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(find_byte(text, 'R', text.size()), text.size());
  EXPECT_EQ(find_byte("", 'R'), 0u);
}

TEST(FindText, FollowsThePositionRule) {
  struct Case {
    std::string_view text, pattern;
    int start, expected;
  };
  const Case cases[] = {
      {"ABC", "", 0, -1},      // empty pattern
      {"AB", "ABC", 0, -1},    // pattern longer than the text
      {"ABCD", "CDE", 2, -1},  // longer than the rest of the text
      {"AB", "B", 1, 1},       // counted from the text's beginning
      {"AAB", "AB", 0, 1},     // a failed partial match moves on by one
      {"GOTO 10:GOTO 20", "GOTO ", 1, 8},
      {"ABAB", "AB", 3, -1},  // only wholly at or after the start
      {"AB", "B", 2, -1},     // start at the length
      {"AB", "B", 3, -1},     // start past the length
      {"A\0B"sv, "B", 0, 2},  // a NUL is an ordinary byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_text(c.text, c.pattern, c.start), c.expected)
        << c.text << " / " << c.pattern << " from " << c.start;
}

TEST(ToNumber, WrapsAndStopsAtTheFirstNonDigit) {
  struct Case {
    std::string_view text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"  -12X", -12},
      {"\t35\n", 35},
      {"+7", 7},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-2147483648", INT32_MIN},
      {"99999999999999999999", static_cast<std::int32_t>(1661992959u)},
      {"100 PRINT", 100},
      {"12:30", 12},
      {"1\xB2", 1},
      {"PRINT", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_number(c.text), c.expected) << c.text;
}

TEST(UpperCase, ChangesOnlyLettersAToZ) {
  std::string text = "print a$;\xE4\x81{|}`@[z]";
  upper_case(text);
  EXPECT_EQ(text, "PRINT A$;\xE4\x81{|}`@[Z]");
}

TEST(ReplaceTabs, EachTabBecomesOneBlank) {
  std::string three = "A\t\t\tB\"\t\"\n";
  replace_tabs(three);
  EXPECT_EQ(three, "A   B\" \"\n");
  std::string none = "PRINT X\n";
  replace_tabs(none);
  EXPECT_EQ(none, "PRINT X\n");
}

TEST(ReplaceTabsOutsideStrings, KeepsTheTabsOfStringLiterals) {
  std::string record = "\tPRINT\t\"A\tB\"\t;\"C\t\n";
  replace_tabs_outside_strings(record);
  EXPECT_EQ(record,
            " PRINT \"A\tB\" ;\"C\t\n");  // an open literal runs to the end
}

TEST(ReplaceTabsOutsideStrings, CopiesOnlyARecordThatHoldsATab) {
  std::string copy;
  const std::string_view plain = "PRINT \"A B\"\n";
  EXPECT_EQ(tabs_outside_strings_replaced(plain, copy).data(), plain.data());
  const std::string_view tabbed = "\tPRINT\t\"A\tB\"\n";
  const std::string_view replaced = tabs_outside_strings_replaced(tabbed, copy);
  EXPECT_EQ(replaced, " PRINT \"A\tB\"\n");
  EXPECT_EQ(replaced.data(), copy.data());
}

TEST(LowerCaseLetter, IsAnyLetterFromAToZ) {
  EXPECT_FALSE(has_lower_case_letter(""));
  EXPECT_FALSE(has_lower_case_letter("10 PRINT \"A$\" ' NOTE `{@[\xE4"));
  EXPECT_TRUE(has_lower_case_letter("10 PRINT X ' note"));
  EXPECT_TRUE(has_lower_case_letter(std::string(100, 'A') + "z"));
  EXPECT_TRUE(has_lower_case_letter("a" + std::string(100, 'A')));
}

TEST(Visible, ShowsControlCharactersAsCarets) {
  EXPECT_EQ(visible("10 PRINT \x1b[2J\n"), "10 PRINT ^[[2J\n");
  EXPECT_EQ(visible("A\tB\x7f\x01\r\n"), "A\tB^?^A^M\n");
  EXPECT_EQ(visible(std::string_view("\0", 1)), "^@");
  EXPECT_EQ(visible_on_one_line("a\tb\nc\x1b"), "a\tb^Jc^[");
}

TEST(ErrorText, IsTheSystemsTextOfTheReason) {
  EXPECT_EQ(error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(error_text(ENOSPC), "No space left on device");
  EXPECT_EQ(visible("\xC9\xCD plain"), "\xC9\xCD plain");
}

}  // namespace
}  // namespace kv
