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
  run({{" 10 PRINT\n", Outcome::kWritten, "6 10 PRINT\n"}}, 5);
  run({{"   PRINT X\n", Outcome::kWritten, "41   PRINT X\n"}}, 40);
  run({{"PRINT X\n", Outcome::kWritten, "41 PRINT X\n"}}, 40);
  run({{"\tPRINT\n", Outcome::kWritten, "41 PRINT\n"}}, 40);
  run({{"\tPRINT\t\"A\tB\"\n", Outcome::kWritten, "41 PRINT \"A\tB\"\n"}}, 40);
  run({{"\xFFPRINT\n", Outcome::kWritten, "41 \xFFPRINT\n"}}, 40);
  run({{"X", Outcome::kWritten, "11 X"}}, 10);  // no final line end
}

TEST(Renumberer, RefusesNumbersThatDoNotRise) {
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"B\n", Outcome::kWritten, "11 B\n"},
       {"11 C\n", Outcome::kOutOfOrder, ""}});
  run({{"0 REM\n", Outcome::kOutOfOrder, ""}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"10 B\n", Outcome::kOutOfOrder, ""}});
  run({{"10 A\n", Outcome::kWritten, "10 A\n"},
       {"5 B\n", Outcome::kOutOfOrder, ""}});
}

TEST(Renumberer, RefusesANumberWithoutABlankBehindIt) {
  run({{"10\n", Outcome::kNoBlank, ""}});
  run({{"10PRINT\n", Outcome::kNoBlank, ""}});
  run({{"10\tPRINT\n", Outcome::kWritten, "10 PRINT\n"}});
}

TEST(Renumberer, GivesNoNumberPastTheLastLineBasicTakes) {
  run({{"X\n", Outcome::kWritten, "65529 X\n"}}, 65528);
  run({{"X\n", Outcome::kPastLastLine, ""}}, 65529);
  // A numbered line past it is the input's own: it passes as it is.
  run({{"70000 X\n", Outcome::kWritten, "70000 X\n"},
       {"Y\n", Outcome::kPastLastLine, ""}});
}

}  // namespace
}  // namespace kv::tally
