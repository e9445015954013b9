/*
 * Checks the numbering pass by feeding short programs line by line and comparing the numbers
 * given, or the error and the index of the line refused. Two table-driven tests share the helper
 * number, which builds a fresh Numbering for each case; the others call add themselves because
 * they look at state after particular lines or query the finished map. The last two tests cover
 * the record helpers that decide what counts as a line and where its number ends.
 */
#include "renum/numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::renum {
namespace {

struct Outcome {
  NumberingError error = NumberingError::kNone;
  // Stays 0 on success too, so it means something only when error is not kNone.
  std::size_t failed_at = 0;          // index of the line refused
  std::vector<std::int32_t> numbers;  // the numbers given, in order
};

// Stops at the first refusal and leaves numbers empty, so a failing case is judged by error and
// failed_at alone.
Outcome number(const std::vector<std::string>& lines, const Arguments& a) {
  Numbering numbering(a);
  Outcome outcome;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    outcome.error = numbering.add(lines[i]);
    if (outcome.error != NumberingError::kNone) {
      outcome.failed_at = i;
      return outcome;
    }
  }
  for (std::size_t i = 0; i < numbering.lines(); ++i)
    outcome.numbers.push_back(numbering.number_of_line(i));
  return outcome;
}

Arguments args(std::int32_t new_start, std::optional<std::int32_t> old,
               std::int32_t step) {
  return {new_start, old, step};
}

TEST(Numbering, GivesTheSequenceFromOldOn) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Arguments arguments;
    std::vector<std::int32_t> numbers;
  };
  // In "old between two lines" no line is numbered 6, so 7 is the first at or above it and takes
  // 50. In "old past the last line" nothing reaches 99, so both lines keep their numbers. In "new
  // below old" 15 is accepted because only the kept 10 has to stay below it.
  const Case cases[] = {
      {"defaults", {"5 A\n", "7 B\n", "100 C\n"}, {}, {10, 20, 30}},
      {"new and step", {"5 A\n", "7 B\n"}, args(1000, {}, 5), {1000, 1005}},
      {"old in the middle",
       {"5 A\n", "7 B\n", "100 C\n"},
       args(8, 7, 1),
       {5, 8, 9}},
      {"old between two lines",
       {"5 A\n", "7 B\n", "100 C\n"},
       args(50, 6, 10),
       {5, 50, 60}},
      {"old past the last line", {"5 A\n", "7 B\n"}, args(50, 99, 10), {5, 7}},
      {"new below old",
       {"10 A\n", "20 B\n", "30 C\n"},
       args(15, 20, 10),
       {10, 15, 25}},
      {"un-numbered lines take their place in the sequence",
       {"A\n", "  B\n", "100 C\n", "D\n"},
       {},
       {10, 20, 30, 40}},
      {"un-numbered before old are numbered as kv-tally numbers them",
       {"10 A\n", "B\n", "C\n", "50 D\n", "E\n"},
       args(100, 50, 10),
       {10, 11, 12, 100, 110}},
      {"un-numbered at the start before old",
       {"A\n", "50 D\n"},
       args(100, 50, 10),
       {1, 100}},
      {"line zero", {"0 A\n", "B\n", "5 C\n"}, args(2, 5, 1), {0, 1, 2}},
      {"the last number there is",
       {"1 A\n", "2 B\n"},
       args(65528, {}, 1),
       {65528, 65529}},
      {"leading zeros", {"0010 A\n", "0020 B\n"}, args(20, 20, 10), {10, 20}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = number(c.lines, c.arguments);
    EXPECT_EQ(outcome.error, NumberingError::kNone) << c.what;
    EXPECT_EQ(outcome.numbers, c.numbers) << c.what;
  }
}

TEST(Numbering, RefusesWhatWouldChangeTheOrderOfLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Arguments arguments;
    NumberingError error;
    std::size_t failed_at;
  };
  const Case cases[] = {
      {"out of order", {"10 A\n", "5 B\n"}, {}, NumberingError::kOutOfOrder, 1},
      {"repeated", {"10 A\n", "10 B\n"}, {}, NumberingError::kOutOfOrder, 1},
      {"out of order among the renumbered",
       {"10 A\n", "B\n", "30 C\n", "20 D\n"},
       {},
       NumberingError::kOutOfOrder,
       3},
      {"an un-numbered line took the next number",
       {"10 A\n", "B\n", "11 C\n", "50 D\n"},
       args(100, 50, 10),
       NumberingError::kOutOfOrder,
       2},
      {"a line past 65529",
       {"65530 A\n"},
       {},
       NumberingError::kLineTooLarge,
       0},
      {"a line of many digits",
       {"10 A\n", "123456789012 B\n"},
       {},
       NumberingError::kLineTooLarge,
       1},
      {"new not above the line before old",
       {"10 A\n", "20 B\n", "30 C\n"},
       args(20, 30, 10),
       NumberingError::kNewNotAbove,
       2},
      {"new below the line before old",
       {"10 A\n", "20 B\n"},
       args(5, 20, 10),
       NumberingError::kNewNotAbove,
       1},
      {"new numbers past 65529",
       {"1 A\n", "2 B\n", "3 C\n"},
       args(65520, {}, 5),
       NumberingError::kPastLastLine,
       2},
  };
  for (const Case& c : cases) {
    const Outcome outcome = number(c.lines, c.arguments);
    EXPECT_EQ(outcome.error, c.error) << c.what;
    EXPECT_EQ(outcome.failed_at, c.failed_at) << c.what;
  }
}

TEST(Numbering, AnUnnumberedLineBehindTheLastNumberIsRefused) {
  // No line here is written 65529, so the renumbering never starts: B gets 65529 as 65528 plus
  // one, and C has no number left.
  Numbering numbering(args(10, 65529, 10));
  ASSERT_EQ(numbering.add("65528 A\n"), NumberingError::kNone);
  EXPECT_EQ(numbering.add("B\n"), NumberingError::kNone);
  EXPECT_EQ(numbering.add("C\n"), NumberingError::kPastLastLine);
}

TEST(Numbering, MapsEveryNumberedLine) {
  Numbering numbering(args(100, 20, 5));
  for (const char* line : {"10 A\n", "X\n", "20 B\n", "Y\n", "30 C\n"})
    ASSERT_EQ(numbering.add(line), NumberingError::kNone) << line;
  EXPECT_EQ(numbering.new_number(10), 10);
  EXPECT_EQ(numbering.new_number(20), 100);
  EXPECT_EQ(numbering.new_number(30), 110);
  EXPECT_EQ(numbering.new_number(11), std::nullopt);  // X got 11, but no
  EXPECT_EQ(numbering.new_number(25), std::nullopt);  // reference can name it
  EXPECT_EQ(numbering.new_number(0), std::nullopt);
  EXPECT_EQ(numbering.lines(), 5u);
  EXPECT_EQ(numbering.lines_renumbered(), 4u);  // X, B, Y and C
  // The last kept line is X, whose 11 was given and not written.
  EXPECT_EQ(numbering.last_kept(), 11);
}

TEST(Numbering, TellsWhereTheLinesFromANumberOnBegin) {
  Numbering numbering(args(100, 20, 5));
  for (const char* line : {"10 A\n", "X\n", "20 B\n", "Y\n", "30 C\n"})
    ASSERT_EQ(numbering.add(line), NumberingError::kNone) << line;
  struct Case {
    std::int32_t threshold;
    std::optional<std::int32_t> below, from;
  };
  const Case cases[] = {
      {0, std::nullopt, 10},   {10, std::nullopt, 10},
      {11, 11, 100},           {20, 11, 100},
      {21, 105, 110},          {30, 105, 110},
      {31, 110, std::nullopt}, {65529, 110, std::nullopt},
  };
  for (const Case& c : cases) {
    const Numbering::Boundary b = numbering.boundary(c.threshold);
    EXPECT_EQ(b.below, c.below) << c.threshold;
    EXPECT_EQ(b.from, c.from) << c.threshold;
  }
}

TEST(Numbering, CountsOnlyLinesWhoseNumberChanges) {
  // The defaults give 10, 20 and 30, so only the line written 35 changes.
  Numbering numbering(Arguments{});
  for (const char* line : {"10 A\n", "20 B\n", "35 C\n"})
    ASSERT_EQ(numbering.add(line), NumberingError::kNone);
  EXPECT_EQ(numbering.lines_renumbered(), 1u);
  // Without old the first line already belongs to the sequence, so no line counts as kept even
  // though 10 and 20 come out the same.
  EXPECT_EQ(numbering.last_kept(), -1);
}

TEST(IsProgramLine, DropsRecordsThatHoldNoLine) {
  for (const char* record : {"", "\n", "\r\n", " \n", "\t \t\n", "   "})
    EXPECT_FALSE(is_program_line(record)) << '"' << record << '"';
  // The length is given because a string built from the bare literal would end at the NUL and test
  // an empty record.
  EXPECT_FALSE(is_program_line(std::string("\0X\n", 3)));
  // A carriage return in front ends an empty line; X is a line of its own.
  for (const char* record :
       {"X", "10\n", " PRINT\n", "\tPRINT\n", "'\n", "\rX\n"})
    EXPECT_TRUE(is_program_line(record)) << '"' << record << '"';
}

TEST(WrittenNumber, IsTheRunOfDigitsBehindAnyBlanks) {
  EXPECT_EQ(written_number("PRINT\n"), std::nullopt);
  EXPECT_EQ(written_number("  PRINT 10\n"), std::nullopt);
  // Blanks in front of a number leave it a number.
  const auto indented = written_number(" 10 PRINT\n");
  ASSERT_TRUE(indented);
  // The end is an offset into the whole record, so the blank in front counts.
  EXPECT_EQ(indented->end, 3u);
  EXPECT_EQ(indented->value, 10);
  const auto plain = written_number("10 PRINT\n");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->end, 2u);
  EXPECT_EQ(plain->value, 10);
  const auto run_in = written_number("10PRINT\n");
  ASSERT_TRUE(run_in);
  EXPECT_EQ(run_in->end, 2u);
  const auto alone = written_number("65529");
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->value, 65529);
  const auto past = written_number("999999999999999 A");
  ASSERT_TRUE(past);
  // The end still lies behind all 15 digits although the value is too large to keep, so a numbered
  // line past the limit differs from an un-numbered one.
  EXPECT_EQ(past->end, 15u);
  EXPECT_EQ(past->value, std::nullopt);
}

}  // namespace
}  // namespace kv::renum
