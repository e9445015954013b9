// kv-renum's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

const std::string kRenum = KV_RENUM;

constexpr int kYellow = 14, kLightCyan = 11, kGreen = 2;

// The frame, the names and the times are every program's (see
// tests/shared_promises_test.cc); these rows are kv-renum's own.
TEST(RenumScreen, ShowsTheNumbersThePassesAndTheSummary) {
  ScratchDir dir;
  // Four records, three of them lines: they become 100, 105 and 110. GOTO 7 turns into GOTO 110
  // and GOTO 5 into GOTO 100, the two changes in the summary.
  dir.write("in.bas", "5 GOTO 7\r\nPRINT\r\n\r\n7 GOTO 5\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas", "100,,5"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.row(15),
            "A line that something jumps to is still reached: if one is not, "
            "send it in.");

  EXPECT_EQ(t.text(19, 66, 9), "RENUMBER:");
  EXPECT_EQ(t.cell(19, 66).colour, kLightCyan);
  // Compared over 15 columns with the trailing blanks, so anything left behind a short value would
  // show. The empty OLD field appears as FIRST LINE.
  EXPECT_EQ(t.text(20, 66, 15), "NEW  100       ");
  EXPECT_EQ(t.text(21, 66, 15), "OLD  FIRST LINE");
  EXPECT_EQ(t.text(22, 66, 15), "STEP 5         ");
  EXPECT_EQ(t.cell(20, 66).colour, kYellow);

  // Three lines in each pass; the empty record is none.
  EXPECT_EQ(t.row(23), "PASS ONE - RECORD NUMBER: 3");
  EXPECT_EQ(t.row(24), "PASS TWO - RECORD NUMBER: 3");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  // The count stands in column 27, behind a label of 25 characters and a blank, and has its own
  // colour.
  EXPECT_EQ(t.cell(23, 27).colour, kYellow);

  // The summary takes the credit line's place, above the closing line.
  EXPECT_EQ(t.row(25), "LINES RENUMBERED: 3   REFERENCES CHANGED: 2");
  EXPECT_EQ(t.cell(25, 1).colour, kGreen);
  EXPECT_EQ(t.row(26), "NO ERRORS DETECTED");
  EXPECT_EQ(t.cell(26, 1).colour, kGreen);
}

TEST(RenumScreen, ShowsTheOldLineAndTheReportsBelowTheSummary) {
  ScratchDir dir;
  dir.write("in.bas", "10 GOTO 99\r\n20 GOSUB 98\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas", "30,20"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.text(21, 66, 15), "OLD  20        ");
  EXPECT_EQ(t.row(25), "LINES RENUMBERED: 1   REFERENCES CHANGED: 0");
  EXPECT_EQ(t.row(26), "Undefined line 99 in 10");
  EXPECT_EQ(t.cell(26, 1).colour, kYellow);
  EXPECT_EQ(t.row(27), "Undefined line 98 in 30");
  EXPECT_EQ(t.row(28), "NO ERRORS DETECTED");
}

TEST(RenumScreen, ReportsARefusedProgramOnTheBottomRow) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n20 B\r\n5 C\x1b[31m\r\n");
  dir.write("out.bas", "OLD\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  // The count stops at the offending record: 5 comes third, behind 20.
  EXPECT_EQ(t.row(23), "PASS ONE - RECORD NUMBER: 3");
  const int row =
      failure_row(t, "ERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:");
  // The row below is read next, so the test cannot go on without a found row.
  ASSERT_GT(row, 0);
  EXPECT_EQ(t.row(row + 1), "5 C^[[31m");
  EXPECT_EQ(dir.read("out.bas"), "OLD\r\n");
  // Nothing besides the two files may remain, such as a partly written output.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.bas", "out.bas"}));
}

TEST(RenumScreen, RefusesNumbersWithoutDrawingTheScreen) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas", "10,,0"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  // Without an escape byte no cursor movement or colour was sent, so the numbers were refused
  // before any drawing.
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos) << t.bytes;
  EXPECT_NE(t.bytes.find("ERROR - STEP MUST NOT BE 0"), std::string::npos);
  // The refusal also comes before an output file is created.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"in.bas"});
}

}  // namespace
}  // namespace kv::test
