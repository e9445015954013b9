/*
 * Runs small BASIC programs through both renumbering passes and compares the new lines, the count
 * of changed references and the reports. The helper renumber gives each line to a Numbering first
 * and then, in the same order, to a Rewriter that reads from it, and gathers what comes out in a
 * Result. The Arguments in braces act as the first new number, the old line to start from and the
 * step; without them the new lines are 10, 20, 30 and so on.
 */
#include "renum/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::renum {
namespace {

struct Result {
  std::vector<std::string> lines;
  std::size_t changed = 0;
  // Holds whatever the Rewriter reports, in order, which is more than undefined lines alone: a
  // comparison with ERL that cannot be read would show up here too.
  std::vector<std::string> undefined;
};

// Both passes over the lines, as the driver runs them.
Result renumber(const std::vector<std::string>& lines,
                const Arguments& arguments = {}) {
  Numbering numbering(arguments);
  for (const std::string& line : lines) {
    // Pass 1 must have taken the whole program before pass 2 begins, because a reference may point
    // forward: ON ERROR GOTO 900 in a first line needs the new number of the last.
    const NumberingError error = numbering.add(line);
    EXPECT_EQ(error, NumberingError::kNone) << line;
    if (error != NumberingError::kNone) return {};
  }
  Rewriter rewriter(numbering);
  Result result;
  for (const std::string& line : lines)
    result.lines.push_back(rewriter.rewrite(line));
  result.changed = rewriter.references_changed();
  result.undefined = rewriter.reports();
  return result;
}

TEST(Rewriter, RenumbersLinesAndTheirReferences) {
  const Result r = renumber({
      "100 ON ERROR GOTO 900\n",
      "110 INPUT X:ON X GOSUB 200, 300 ,400\n",
      "120 IF X > 3 THEN 110 ELSE 100\n",
      "200 PRINT \"GOTO 100\" ' GOTO 100\n",
      "300 RESTORE 400:RETURN\n",
      "400 DATA 100,200:RETURN 110\n",
      "900 IF ERL = 110 OR 120 <= ERL THEN RESUME 120 ELSE RESUME 0\n",
  });
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "10 ON ERROR GOTO 70\n",
                "20 INPUT X:ON X GOSUB 40, 50 ,60\n",
                "30 IF X > 3 THEN 20 ELSE 10\n",
                "40 PRINT \"GOTO 100\" ' GOTO 100\n",
                "50 RESTORE 60:RETURN\n",
                "60 DATA 100,200:RETURN 20\n",
                "70 IF ERL = 20 OR 30 <= ERL THEN RESUME 30 ELSE RESUME 0\n",
            }));
  EXPECT_EQ(r.changed, 11u);
  EXPECT_TRUE(r.undefined.empty());
}

TEST(Rewriter, KeepsEverythingButTheNumbersAsWritten) {
  const Result r = renumber({
      "1 goto\t3 :  REM\tkeep\n",
      "2PRINT \"A\tB\"\n",
      "3 on x goto 1, 2 ,,3\n",
      "4 GOTO 0001\n",
  });
  // Only digits are replaced: no blank appears after 20 in 20PRINT, and the empty entry in the ON
  // list stays. A changed reference loses its leading zeros, so 0001 becomes 10.
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "10 goto\t30 :  REM\tkeep\n",
                         "20PRINT \"A\tB\"\n",
                         "30 on x goto 10, 20 ,,30\n",
                         "40 GOTO 10\n",
                     }));
}

TEST(Rewriter, NumbersTheLinesThatHaveNone) {
  const Result r =
      renumber({"PRINT 1\n", " GOSUB 100\n", "100 RETURN\n", "\tEND\n", "X"});
  // A new number is parted from its text by one blank. The blank already in front of GOSUB serves
  // for that, while a tab does not, so END gets a blank and keeps its tab.
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"10 PRINT 1\n", "20 GOSUB 30\n",
                                      "30 RETURN\n", "40 \tEND\n", "50 X"}));
}

TEST(Rewriter, LeavesNumbersThatStay) {
  // Lines before old keep their numbers as written, and so do references
  // to them.
  const Result r =
      renumber({"010 GOTO 030\n", "MORE\n", "030 GOTO 010\n", "040 GOTO 030\n"},
               {100, 30, 10});
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"010 GOTO 100\n", "11 MORE\n",
                                      "100 GOTO 010\n", "110 GOTO 100\n"}));
  EXPECT_EQ(r.changed, 2u);
}

TEST(Rewriter, ReportsReferencesToNoLine) {
  const Result r = renumber(
      {
          "10 GOTO 99:GOSUB 99\n",
          "20 ON X GOTO 10, 20 30\n",
          "30 GOTO 0:RETURN 000\n",
          "40 GOTO 70000:ON ERROR GOTO 0:RESUME 0\n",
          "DEAD: GOTO 0099\n",
      },
      {100, {}, 100});
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "100 GOTO 99:GOSUB 99\n",
                         "200 ON X GOTO 100, 20 30\n",
                         "300 GOTO 0:RETURN 000\n",
                         "400 GOTO 70000:ON ERROR GOTO 0:RESUME 0\n",
                         "500 DEAD: GOTO 0099\n",
                     }));
  // Blanks inside a number do not end it, so 20 30 is read as 2030. A line missing twice is
  // reported twice, leading zeros are dropped from the report, and the zero of ON ERROR GOTO 0 and
  // RESUME 0 is not reported.
  EXPECT_EQ(r.undefined, (std::vector<std::string>{
                             "Undefined line 99 in 100",
                             "Undefined line 99 in 100",
                             "Undefined line 2030 in 200",
                             "Undefined line 0 in 300",
                             "Undefined line 0 in 300",
                             "Undefined line 70000 in 400",
                             "Undefined line 99 in 500",
                         }));
  EXPECT_EQ(r.changed, 1u);
}

TEST(Rewriter, MovesAnErlBoundaryThatIsNoLineWithItsLines) {
  const std::vector<std::string> program = {
      "100 PRINT\n",
      "110 PRINT\n",
      "120 PRINT\n",
      "130 IF ERL > 105 AND ERL < 115 OR 115 > ERL THEN 100\n",
      "140 IF ERL <= 9999 OR ERL >= 70000 OR ERL > 0 OR ERL = 105 THEN 100\n",
  };
  const Result r = renumber(program);
  EXPECT_EQ(r.lines[3], "40 IF ERL > 10 AND ERL < 30 OR 30 > ERL THEN 10\n");
  // Past every line, or before every line, it stays there; a number that
  // ERL is to equal is no boundary but a missing line.
  EXPECT_EQ(
      r.lines[4],
      "50 IF ERL <= 9999 OR ERL >= 70000 OR ERL > 0 OR ERL = 105 THEN 10\n");
  EXPECT_EQ(r.undefined,
            (std::vector<std::string>{"Undefined line 105 in 50"}));
  EXPECT_EQ(r.changed, 5u);
  // Where the new numbers leave it between the same lines, it stays.
  const Result wide = renumber(program, {100, {}, 10});
  EXPECT_EQ(wide.lines[3], program[3]);
  const Result past = renumber(program, {1000, {}, 10});
  EXPECT_EQ(past.lines[3],
            "1030 IF ERL > 1000 AND ERL < 1020 OR 1020 > ERL THEN 1000\n");
  EXPECT_EQ(past.lines[4],
            "1040 IF ERL <= 9999 OR ERL >= 70000 OR ERL > 0 OR ERL = 105 THEN "
            "1000\n");
  // The new lines run from 60000 to 64000, so 9999 would no longer lie past them all. It moves to
  // the last line, 64000, and <= still holds for every line.
  const Result high = renumber(program, {60000, {}, 1000});
  EXPECT_EQ(high.lines[4],
            "64000 IF ERL <= 64000 OR ERL >= 70000 OR ERL > 0 OR ERL = 105 "
            "THEN 60000\n");
}

TEST(Rewriter, RenumbersLineZeroButNotTheZeroThatNamesNoLine) {
  const Result r =
      renumber({"0 PRINT\n", "1 GOTO 0:ON ERROR GOTO 0:RESUME 0:RESUME 1\n"},
               {100, {}, 10});
  EXPECT_EQ(r.lines[1], "110 GOTO 100:ON ERROR GOTO 0:RESUME 0:RESUME 110\n");
}

TEST(Rewriter, CountsEachReferenceThatChanges) {
  const Result r =
      renumber({"10 GOTO 10:GOTO 10\n", "20 GOTO 20\n"}, {20, 20, 5});
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"10 GOTO 10:GOTO 10\n", "20 GOTO 20\n"}));
  EXPECT_EQ(r.changed, 0u);
  const Result moved =
      renumber({"10 GOTO 10:GOTO 10\n", "20 GOTO 20\n"}, {15, 20, 5});
  EXPECT_EQ(moved.lines[1], "15 GOTO 15\n");
  // Only GOTO 20 counts; the line's own number, changed from 20 to 15, is not a reference.
  EXPECT_EQ(moved.changed, 1u);
}

TEST(Rewriter, RewritesRecordsOfAnyLength) {
  std::string record = "10 ", expected = "1000 ";
  for (int i = 0; i < 3000; ++i) {
    record += "GOSUB 10:";
    expected += "GOSUB 1000:";
  }
  // The string takes the record past 65535 bytes, so a length or position kept in 16 bits would
  // show up as a wrong line.
  record += "\"" + std::string(70000, 'X') + "\"\n";
  expected += "\"" + std::string(70000, 'X') + "\"\n";
  const Result r = renumber({record}, {1000, {}, 10});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], expected);
  EXPECT_EQ(r.changed, 3000u);
}

}  // namespace
}  // namespace kv::renum
