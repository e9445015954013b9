#include "plain/scan.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "plain/memory_io.h"
#include "plain/passes.h"

namespace kv::plain {
namespace {

struct ScanCase {
  const char* record;
  std::initializer_list<int> referenced;
};

// The lines pass 1 enters for a one-record program.
ReferencedLines referenced_by(const std::string& record,
                              const Options& options = {}) {
  MemoryIo io({record});
  ScanState state;
  std::string first_line;
  EXPECT_EQ(pass_one(io, options, state, first_line).error, PassError::kNone);
  return state.references;
}

void expect_lines(const ReferencedLines& lines,
                  std::initializer_list<int> expected) {
  EXPECT_EQ(lines.size(), expected.size());
  for (int line : expected) EXPECT_TRUE(lines.contains(line)) << line;
}

const ScanCase kScanCases[] = {
    // ERL comparisons: the keyword includes the sign, so a second sign
    // means no number follows.
    {"10 IF ERL = 100 THEN RESUME 200\n", {100, 200}},
    {"10 IF ERL=100 OR ERL>110 OR ERL<120 THEN 5\n", {100, 110, 120, 5}},
    {"10 IF ERL >= 100 THEN STOP\n", {}},
    {"10 IF ERL <> 100 THEN STOP\n", {}},
    {"10 IF ERL 100 THEN STOP\n", {100}},
    // Lists after GOSUB and GOTO, with commas, blanks or both.
    {"10 ON X GOSUB 100,200, 300\n", {100, 200, 300}},
    {"10 ON X GOTO 100,200: PRINT 5,6\n", {100, 200}},
    // Blanks between digits count for nothing, as the interpreter reads
    // them: 10 20 is line 1020.
    {"10 ON X GOTO 10 20 , 30 X 40\n", {1020, 30}},
    // THEN and ELSE take one number each.
    {"10 IF A THEN 100 ELSE 200\n", {100, 200}},
    {"10 IF A THEN PRINT\n", {}},
    {"10 RESUME NEXT\n", {}},
    {"10 ON ERROR GOTO 0\n", {0}},
    {"10 RESTORE 1000: RUN 20: RETURN 30\n", {1000, 20, 30}},
    // Keywords count wherever they stand: in strings, trailing comments
    // and DATA statements that are not first.
    {"10 PRINT \"GOTO 300\"\n", {300}},
    {"10 X=1 ' GOTO 400\n", {400}},
    {"10 X=1: DATA 1: GOTO 500\n", {500}},
    // A first statement that is a comment contributes nothing.
    {"10 REM GOTO 100\n", {}},
    {"10 ' GOTO 100\n", {}},

    {"10 REM:GOTO 100\n", {}},
    {"  REM GOTO 100\n", {}},
    {"10 REM-GOTO 100\n", {}},
    {"10 REM$ GOTO 100\n", {}},
    {"10REM GOTO 100\n", {}},
    {" 10 ' GOTO 100\n", {}},
    {"10 REM\n", {}},
    // A first statement that only looks like a comment is scanned: REM run
    // into a letter, a digit or a period is a name.
    {"10 REMARKABLE=5:GOTO 100\n", {100}},
    {"10 REMAIN=5:GOTO 100\n", {100}},
    {"10 REMARK=5:GOTO 100\n", {100}},
    {"10 REM1=5:GOTO 100\n", {100}},
    {"10 REM.X=5:GOTO 100\n", {100}},
    // DATA items are skipped, but not the statements after them.
    {"10 DATA 1,2\n", {}},
    {"10 DATA 1,2:GOTO 300\n", {300}},
    {"10 DATA \"A:B\",GOTO 300\n", {}},
    {"10 DATA \"A:B\",3:GOTO 300\n", {300}},
    // One slot per number, 99999 an ordinary number.
    {"10 GOTO 100: GOSUB 100: IF A THEN 100\n", {100}},
    {"10 GOTO 99999\n", {99999}},
    // Numbers past every line number: kept as they wrap modulo 2^32.
    {"10 GOTO 123456, 4294967306: RUN 4294967295\n", {123456, 10, -1}},
    // A number at the very end of the last record.
    {"10 GOTO 100", {100}},
    // A numbered record without a blank contributes only what it refers to.
    {"10GOTO\n", {}},
    {"10GOTO20\n", {20}},
    // Keywords run into their numbers.
    {"10 GOTO100:GOSUB200,300\n", {100, 200, 300}},
    {"10 IF A THEN100ELSE200\n", {100, 200}},
    {"10 RESUME100:RESTORE110:RUN120:RETURN130\n", {100, 110, 120, 130}},
    {"10 GOTOX:THENA1\n", {}},
    // Records without a number are scanned like indented ones.
    {"GOTO 70\n", {70}},
    // Tabs are blanks.
    {"10 GOTO\t100\n", {100}},
    // GO TO and GO SUB, with any blanks between their words.
    {"10 GO TO 100\n", {100}},
    {"10 GO SUB 100,200\n", {100, 200}},
    {"10 ON X GO  TO 10, 20 30\n", {10, 2030}},
    {"10 GOTO 1 0 0: RESTORE 2\t0\n", {100, 20}},
    // A comparison with ERL that cannot be read for sure: each of its
    // numbers may be a line.
    {"10 IF ERL + 10 = 30 OR FN A(ERL) = 40 THEN 5\n", {10, 30, 40, 5}},
    {"10 IF ERL = X + 50 THEN 5\n", {50, 5}},
    {"10 GO  TO100\n", {100}},
    // Spellings the interpreter refuses are no jumps.
    {"10 GO  SUB 100\n", {}},
    {"10 GO TO100\n", {}},
    {"10 IF A THEN GO TO 20 ELSE GO SUB 30\n", {20, 30}},
    {"10 GO X\n", {}},
    // The start line of CHAIN, behind its file name.
    {"10 CHAIN MERGE \"OVL\",30\n", {30}},
    {"10 CHAIN \"A,B\", 40, ALL\n", {40}},
    {"10 CHAIN A$\n", {}},
    {"10 CHAIN \"NEXT\":GOTO 5\n", {5}},
    {"10 CHAIN MERGE F$,,ALL,DELETE 100-200\n", {100, 200}},
    // DELETE's line or range.
    {"10 DELETE 100-200\n", {100, 200}},
    {"10 DELETE 100 - 200\n", {100, 200}},
    {"10 DELETE 100\n", {100}},
    {"10 DELETE -200\n", {200}},
    {"10 DELETE 100-\n", {100}},
    {"10 DELETE X\n", {}},
    // Lower-case keywords count only with /L.
    {"10 if a then 100 else goto 200\n", {}},
};

TEST(ReferenceScan, TableOfRecords) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(c.record);
    expect_lines(referenced_by(c.record), c.referenced);
  }
}

struct ThresholdCase {
  const char* record;
  std::set<int> thresholds;
};

TEST(ReferenceScan, ErlComparisonsGiveThresholds) {
  const ThresholdCase cases[] = {
      {"10 IF ERL = 100 THEN RESUME\n", {100}},
      {"10 IF ERL=100 THEN RESUME\n", {100}},
      {"10 IF ERL <> 730 THEN 1200\n", {730}},
      {"10 IF ERL >= 1310 AND ERL <= 1340 THEN RESUME NEXT\n", {1310, 1341}},
      {"10 IF ERL > 50 OR ERL < 20 OR ERL => 5 OR ERL =< 7 THEN STOP\n",
       {51, 20, 5, 8}},
      {"10 IF 170 = ERL THEN 1000\n", {170}},
      {"10 IF 170 < ERL OR 200>=ERL THEN 1000\n", {171, 201}},
      {"10 IF X1 = ERL THEN 1000\n", {}},
      {"10 IF 1.5 = ERL THEN 1000\n", {}},
      {"10 PRINT ERL\n", {}},
      {"10 IF ERL 100 THEN STOP\n", {}},
      {"10 IF ERL = X THEN STOP\n", {}},
      // ERL in parentheses, behind arithmetic that leaves it as it is, the
      // number in parentheses: compared as plainly.
      {"10 IF (ERL) >= 100 OR ((ERL)) < 200 THEN STOP\n", {100, 200}},
      {"10 IF ERL+0 > 100 OR ERL*1 <= 200 THEN STOP\n", {101, 201}},
      {"10 IF (ERL+0) = (300) OR (400) < (ERL) THEN STOP\n", {300, 401}},
      {"10 IF ERL = 1 0 THEN STOP\n", {10}},
      // A DELETE range keeps the first line at or above each of its ends.
      {"10 DELETE 100-200\n", {100, 201}},
      {"10 DELETE 100\n", {}},
      {"10 DELETE -200\n", {201}},
      {"10 DELETE 100-\n", {100}},
      {"10 CHAIN MERGE \"OVL\",1000,ALL,DELETE 100-200\n", {100, 201}},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.record);
    const ReferencedLines lines = referenced_by(c.record);
    EXPECT_EQ(
        std::set<int>(lines.thresholds().begin(), lines.thresholds().end()),
        c.thresholds);
  }
}

TEST(ReferenceScan, LowerCaseKeywordsWithLowercaseScan) {
  Options lower;
  lower.lowercase_scan = true;
  expect_lines(referenced_by("10 if a then 100 else goto 200\n", lower),
               {100, 200});
  expect_lines(referenced_by("10 rem goto 100\n", lower), {});
  expect_lines(referenced_by("10 data 1:goto 100\n", lower), {100});
  expect_lines(referenced_by("10 on x go to 10,20\n", lower), {10, 20});
  expect_lines(referenced_by("10 chain merge \"a\",30:delete 5-9\n", lower),
               {30, 5, 9});
}

TEST(ReferenceScan, LongRecordScannedToItsEnd) {
  const std::string record =
      "10 PRINT \"" + std::string(2000, 'A') + "\": GOTO 20\n";
  expect_lines(referenced_by(record), {20});
}

TEST(ReferenceScan, ReadersSetTheCurrentLineNumber) {
  ScanState state;
  read_number_list("GOTO 10, 20", 5, state);
  EXPECT_EQ(state.current_line, 20);
  read_single_number("THEN X", 5, state);
  EXPECT_EQ(state.current_line, 20);
  expect_lines(state.references, {10, 20});
}

}  // namespace
}  // namespace kv::plain
