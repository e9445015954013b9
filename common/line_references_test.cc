#include "common/line_references.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace kv {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// What line_keyword_at finds at 0: the keyword's word and where it ends,
// npos when none stands there.
struct Found {
  std::string_view word;
  std::size_t end;
};

Found found_at_start(std::string_view text) {
  const auto match = line_keyword_at(text, 0);
  if (!match) return {"", npos};
  EXPECT_EQ(match->begin, 0u);
  return {match->keyword->word, match->end};
}

TEST(LineKeywords, AreRecognisedInEverySpellingTheInterpreterReads) {
  struct Case {
    std::string_view text;
    std::string_view word;
    std::size_t end;  // npos: no keyword stands at 0
  };
  const Case cases[] = {
      {"GOTO 10", "GOTO", 4},
      {"GOTO10", "GOTO", 4},
      {"GOSUB 10", "GOSUB", 5},
      {"GO TO 10", "GOTO", 5},
      {"GO   TO 10", "GOTO", 7},
      {"GO SUB 10", "GOSUB", 6},
      {"GO SUBTOTAL", "GOSUB", 6},
      {"GO  TO10", "GOTO", 6},
      {"GO  TO", "GOTO", 6},
      {"go to 10", "GOTO", 5},
      // The interpreter refuses these: GO SUB takes one blank, and one
      // blank then TO10 is GO and a name.
      {"GO  SUB 10", "", npos},
      {"GO TO10", "", npos},
      {"GO TOTAL", "", npos},
      {"GO\tTO 10", "", npos},
      {"GO X", "", npos},
      {"G O TO", "", npos},
      // Only GOTO and GOSUB are written apart.
      {"RE TURN 10", "", npos},
      {"THEN 10", "THEN", 4},
      {"ERL=5", "ERL", 3},
      {"RUNNER", "RUN", 3},
      {"LLIST 10", "LLIST", 5},
      {"RESTORE", "RESTORE", 7},
      {"RESUME", "RESUME", 6},
      {"REST", "", npos},
      {"1GOTO", "", npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const Found found = found_at_start(c.text);
    EXPECT_EQ(found.word, c.word);
    EXPECT_EQ(found.end, c.end);
  }
}

TEST(LineKeywords, EveryWordOfTheTableIsFoundInAnyCase) {
  for (const LineKeyword& keyword : kLineKeywords) {
    const std::string word(keyword.word);
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    std::string mixed = word;
    mixed[1] = lower[1];
    for (const std::string& text : {word, lower, mixed}) {
      SCOPED_TRACE(text);
      const auto match = line_keyword_at(text, 0);
      ASSERT_TRUE(match.has_value());
      EXPECT_EQ(match->keyword, &keyword);
      EXPECT_EQ(match->end, word.size());
      EXPECT_EQ(match->capitals, text == word);
      EXPECT_FALSE(match->written_apart);
    }
  }
}

TEST(LineKeywords, AreFoundWhereverTheyStand) {
  const std::string_view text = "ON X GO TO 10:GOSUB 20:XGO SUB 30:go sub:GO";
  std::vector<LineKeywordMatch> found;
  for_each_line_keyword(text, 0, false,
                        [&](const LineKeywordMatch& m) { found.push_back(m); });
  const LineKeyword* goto_word = &kLineKeywords[0];
  const LineKeyword* gosub = &kLineKeywords[1];
  ASSERT_EQ(goto_word->word, "GOTO");
  ASSERT_EQ(gosub->word, "GOSUB");
  EXPECT_EQ(found, (std::vector<LineKeywordMatch>{
                       {goto_word, 5, 10, true, true},
                       {gosub, 14, 19, false, true},
                       {gosub, 24, 30, true, true},
                       {gosub, 34, 40, true, false},
                   }));
  std::size_t capitals = 0;
  for_each_line_keyword(text, 0, true,
                        [&](const LineKeywordMatch&) { ++capitals; });
  EXPECT_EQ(capitals, 3u);
  std::size_t from_behind = 0;
  for_each_line_keyword(text, 15, false,
                        [&](const LineKeywordMatch&) { ++from_behind; });
  EXPECT_EQ(from_behind, 2u);
}

// Records made of pieces of keywords, whole keywords and what stands
// around them.
class RecordsOfPieces {
 public:
  explicit RecordsOfPieces(unsigned seed) : random_(seed) {}
  std::string record(int pieces) {
    std::string text;
    for (; pieces > 0; --pieces) text += kPieces[pick_(random_)];
    return text;
  }
  int count(int most) {
    return std::uniform_int_distribution<int>(0, most)(random_);
  }

 private:
  static constexpr std::string_view kPieces[] = {
      "GO", "go", "To", "SUB", " ", "  ", "THEN", "erl", "LList", "X", "1",
      ":",  "E",  "L",  "ReSuMe", "RU", "N",  "Chain", "dElEtE", "EDIT",
      "RETURN", "restore", "GOTO", "gosub", "ELSE", "list", "T", "\"A\"",
      "\xE5", "\t"};
  std::mt19937 random_;
  std::uniform_int_distribution<std::size_t> pick_{0, std::size(kPieces) - 1};
};

// The first three characters decide whether a keyword may stand somewhere:
// they must never pass over one.
TEST(LineKeywords, TheFirstCharactersNeverMissAKeyword) {
  RecordsOfPieces records(13);
  std::size_t matches = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string text = records.record(6);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
      if (!line_keyword_at(text, pos)) continue;
      ++matches;
      EXPECT_TRUE(may_begin_line_keyword(text, pos)) << visible(text) << pos;
    }
  }
  EXPECT_GT(matches, 5000u);
}

// The walk over a record passes over many characters at once; it must
// visit exactly the matches that a look at every position finds, in long
// records and short, from any start, in either letter case.
TEST(LineKeywords, TheWalkVisitsEveryMatchThatEachPositionHolds) {
  RecordsOfPieces records(29);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = records.record(records.count(60));
    const std::size_t from = text.empty() ? 0 : round % (text.size() + 1);
    for (const bool capitals_only : {false, true}) {
      std::vector<LineKeywordMatch> expected, visited;
      for (std::size_t pos = from; pos < text.size(); ++pos) {
        const auto match = line_keyword_at(text, pos);
        if (match && (match->capitals || !capitals_only))
          expected.push_back(*match);
      }
      for_each_line_keyword(
          text, from, capitals_only,
          [&](const LineKeywordMatch& match) { visited.push_back(match); });
      ASSERT_EQ(visited, expected) << visible(text) << " from " << from;
    }
  }
}

// A line number as the interpreter reads it behind a keyword: blanks and
// tabs between digits count for nothing; past 65529 it names no line, and
// its value as to_number converts it wraps modulo 2^32.
TEST(LineNumbers, AreReadAsTheInterpreterReadsThem) {
  struct Case {
    std::string_view text;
    std::size_t end;
    std::int32_t line;
    std::int32_t converted;
  };
  const Case cases[] = {
      {"100", 3, 100, 100},
      {"1 0 0:", 5, 100, 100},
      {"30 50,", 5, 3050, 3050},
      {"1\t0 \t 0 ELSE", 7, 100, 100},
      {"100 ELSE 20", 3, 100, 100},
      {"100 ", 3, 100, 100},
      {"00099", 5, 99, 99},
      {"65529", 5, 65529, 65529},
      {"65530", 5, kNoSuchLine, 65530},
      {"99999", 5, kNoSuchLine, 99999},
      {"4294967306", 10, kNoSuchLine, 10},
      {"123456789012345678901234567890", 30, kNoSuchLine,
       to_number("123456789012345678901234567890")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const LineNumberText number = read_line_number(c.text, 0);
    EXPECT_EQ(number.end, c.end);
    EXPECT_EQ(number.line, c.line);
    EXPECT_EQ(number.converted, c.converted);
  }
}

TEST(LineNumbers, ListsAndRangesAreReadAsTheInterpreterReadsThem) {
  const auto list = [](std::string_view text) {
    std::vector<std::int32_t> lines;
    const std::size_t end = read_line_number_list(
        text, 0, [&](const LineNumberText& n) { lines.push_back(n.line); });
    lines.push_back(-static_cast<std::int32_t>(end));
    return lines;
  };
  // The numbers, then minus the position behind the list.
  EXPECT_EQ(list(" 10, 20 30 ,,40:X"),
            (std::vector<std::int32_t>{10, 2030, 40, -15}));
  EXPECT_EQ(list(" 10 X 20"), (std::vector<std::int32_t>{10, -3}));
  EXPECT_EQ(list(" ,10"), (std::vector<std::int32_t>{10, -4}));
  EXPECT_EQ(list(" X"), (std::vector<std::int32_t>{0}));

  const LineRange range = read_line_range(" 1 0 - 2 0:", 0);
  ASSERT_TRUE(range.first && range.last);
  EXPECT_EQ(range.first->line, 10);
  EXPECT_EQ(range.last->line, 20);
  EXPECT_TRUE(range.dash);
  EXPECT_EQ(range.end, 10u);
  const LineRange to_end = read_line_range(" .-", 0);
  EXPECT_FALSE(to_end.first || to_end.last);
  EXPECT_TRUE(to_end.dash);
  EXPECT_EQ(to_end.end, 3u);
  EXPECT_FALSE(read_line_range(" X", 0).dash);
}

}  // namespace
}  // namespace kv
