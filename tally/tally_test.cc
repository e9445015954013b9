#include "tally/tally.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::tally {
namespace {

struct Step {
  std::string record;
  Outcome outcome;
  std::string written;
};

// Feeds the records in order, as the record loop does, checking each.
void run(const std::vector<Step>& steps, std::int32_t previous = 0) {
  Renumberer renumberer;
  if (previous != 0) {
    std::string start = std::to_string(previous) + " START\n", out;
    ASSERT_EQ(renumberer.number(start, out), Outcome::kWritten);
  }
  for (const Step& step : steps) {
    std::string record = step.record, out;
    const Outcome outcome = renumberer.number(record, out);
    EXPECT_EQ(outcome, step.outcome) << step.record;
    if (outcome == Outcome::kWritten) {
      EXPECT_EQ(out, step.written) << step.record;
    }
  }
}

TEST(Renumberer, NumbersFromTheLineBefore) {
  run({{"PRINT X\n", Outcome::kWritten, "1 PRINT X\n"}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {" B\n", Outcome::kWritten, "11 B\n"},
       {"C\n", Outcome::kWritten, "12 C\n"},
       {"20 D\n", Outcome::kWritten, "20 D\n"}});
  run({{"10PRINT X\n", Outcome::kWritten, "10PRINT X\n"}});
  run({{"   PRINT X\n", Outcome::kWritten, "41   PRINT X\n"}}, 40);
  run({{"PRINT X\n", Outcome::kWritten, "41 PRINT X\n"}}, 40);
  run({{"\tPRINT\n", Outcome::kWritten, "41 PRINT\n"}}, 40);
  run({{"\tPRINT\t\"A\tB\"\n", Outcome::kWritten, "41 PRINT \"A\tB\"\n"}}, 40);
  run({{"\xFFPRINT\n", Outcome::kWritten, "41 \xFFPRINT\n"}}, 40);
  run({{"X", Outcome::kWritten, "11 X"}}, 10);  // no final line end
}

TEST(Renumberer, ReadsTheNumberWhereTheInterpreterDoes) {
  // Blanks in front of a number leave it a number.
  run({{" 10 GOSUB 30\n", Outcome::kWritten, " 10 GOSUB 30\n"},
       {"B\n", Outcome::kWritten, "11 B\n"}});
  run({{"\t20 END\n", Outcome::kWritten, " 20 END\n"}}, 5);
  // A number ends at its last digit.
  run({{"10PRINT\n", Outcome::kWritten, "10PRINT\n"},
       {"20CLS:X=1\n", Outcome::kWritten, "20CLS:X=1\n"},
       {"B\n", Outcome::kWritten, "21 B\n"}});
}

TEST(Renumberer, RefusesNumbersThatDoNotRise) {
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"B\n", Outcome::kWritten, "11 B\n"},
       {"11 C\n", Outcome::kOutOfOrder, ""}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"10 B\n", Outcome::kOutOfOrder, ""}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"5 B\n", Outcome::kOutOfOrder, ""}});
  run({{"0 A\n", Outcome::kWritten, "0 A\n"},
       {"0 B\n", Outcome::kOutOfOrder, ""}});
}

TEST(Renumberer, LineZeroMayComeFirst) {
  run({{"0 REM TITLE\n", Outcome::kWritten, "0 REM TITLE\n"},
       {"PRINT\n", Outcome::kWritten, "1 PRINT\n"}});
  run({{"PRINT\n", Outcome::kWritten, "1 PRINT\n"},
       {"0 REM\n", Outcome::kOutOfOrder, ""}});
}

TEST(Renumberer, RefusesANumberWithNothingBehindIt) {
  run({{"10\n", Outcome::kNumberAlone, ""}});
  run({{"  10", Outcome::kNumberAlone, ""}});
  run({{"10\tPRINT\n", Outcome::kWritten, "10 PRINT\n"}});
}

TEST(Renumberer, GivesNoNumberPastTheLastLineBasicTakes) {
  run({{"X\n", Outcome::kWritten, "65529 X\n"}}, 65528);
  run({{"X\n", Outcome::kPastLastLine, ""}}, 65529);
  // Nor does a line numbered past it pass: the interpreter would not load
  // it.
  run({{"65529 X\n", Outcome::kWritten, "65529 X\n"}});
  run({{"65530 X\n", Outcome::kNumberedPast, ""}});
  run({{"70000 X\n", Outcome::kNumberedPast, ""}});
}

TEST(Renumberer, RefusesNumbersTooLargeToHoldInsteadOfWrapping) {
  run({{"2147483647 X\n", Outcome::kNumberedPast, ""}});
  run({{"2147483648 X\n", Outcome::kTooLarge, ""}});
  run({{"4294967297 X\n", Outcome::kTooLarge, ""}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"99999999999999999999 B\n", Outcome::kTooLarge, ""}});
}

TEST(Renumberer, DropsRecordsThatCarryNothing) {
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"\n", Outcome::kDropped, ""},
       {"   \n", Outcome::kDropped, ""},
       {" \t \n", Outcome::kDropped, ""},
       {"\r\n", Outcome::kDropped, ""},
       {std::string("\0X\n", 3), Outcome::kDropped, ""},
       {"B\n", Outcome::kWritten, "11 B\n"}});
}

TEST(Renumberer, TheTextBehindALeadingCarriageReturnIsARecord) {
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"\rB\n", Outcome::kWritten, "11 B\n"},
       {"\r\r20 C\n", Outcome::kWritten, "20 C\n"}});
}

// A line of `length` characters before its line end: blanks, then text.
std::string line(std::size_t blanks, std::size_t length) {
  return std::string(blanks, ' ') + std::string(length - blanks, 'X') + "\n";
}

TEST(Renumberer, IndentationMakesRoomForTheNumberAtTheLineLimit) {
  // As /I leaves "10 X..." of 255 characters: the number goes in front of
  // the blanks while it fits, and takes their place where it would not.
  run({{line(3, 200), Outcome::kWritten, "11" + line(3, 200)}}, 10);
  run({{line(3, 253), Outcome::kWritten, "11" + line(3, 253)}}, 10);
  run({{line(3, 254), Outcome::kWritten, "11" + line(2, 253)}}, 10);
  run({{line(3, 255), Outcome::kWritten, "11" + line(1, 253)}}, 10);
  run({{line(6, 255), Outcome::kWritten, "10001" + line(1, 250)}}, 10000);
  // Down to no blank at all: the number ends at its last digit.
  run({{line(2, 255), Outcome::kWritten, "101" + std::string(253, 'X') + "\n"}},
      100);
  // A line without indentation has nothing to give.
  run({{line(0, 255), Outcome::kWritten, "11 " + line(0, 255)}}, 10);
  // Without a line end, as the last record.
  run({{std::string(3, ' ') + std::string(252, 'X'), Outcome::kWritten,
        "11 " + std::string(252, 'X')}},
      10);
}

}  // namespace
}  // namespace kv::tally
