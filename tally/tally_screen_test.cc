// kv-tally's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

const std::string kTally = KV_TALLY;

TEST(TallyScreen, ShowsTheCounterAndClosingLine) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\nB\r\n\r\nC\r\n20 D\r\n");
  const TerminalRun t =
      run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  // The end of the run scrolls the screen: 60 blanks on row 25, then two
  // line ends and a fresh line for the prompt.
  ASSERT_EQ(t.scrolled, 3);

  // Four records counted; the empty line is not.
  EXPECT_EQ(t.row(23), "PROCESSING RECORD NUMBER: 4");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(23, 27).colour, kYellow);

  // The credit line was blanked; the closing message stands on the last
  // row of the screen as it was left, in green.
  EXPECT_EQ(t.row(25), "");
  EXPECT_EQ(t.row(27), "NO ERRORS DETECTED");
  EXPECT_EQ(t.cell(27, 1).colour, kGreen);
  EXPECT_EQ(dir.read("out.bas"), "10 A\r\n11 B\r\n12 C\r\n20 D\r\n\x1a");
}

TEST(TallyScreen, ReportsARecordLoopFailureOnTheBottomRow) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\nB\r\n11 C\x1b[31m\r\n");
  const TerminalRun t =
      run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.row(23), "PROCESSING RECORD NUMBER: 3");
  const int row =
      failure_row(t, "CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER");
  ASSERT_GT(row, 0);
  EXPECT_EQ(t.row(row + 2), "11 C^[[31m");
}

}  // namespace
}  // namespace kv::test
