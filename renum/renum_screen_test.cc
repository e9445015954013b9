// kv-renum's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

const std::string kRenum = KV_RENUM;

constexpr int kYellow = 14, kLightCyan = 11, kGreen = 2, kWhite = 7;

bool looks_like_time(const std::string& t) {
  if (t.size() != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 9, 10})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

TEST(RenumScreen, ShowsTheFrameSettingsPassesAndTimes) {
  ScratchDir dir;
  dir.write("in.bas", "5 GOTO 7\r\nPRINT\r\n\r\n7 GOTO 5\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas", "100,,5"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  // The summary and the closing line scroll the screen by four rows.
  ASSERT_EQ(t.scrolled, 4);

  EXPECT_EQ(t.text(1, 33, 15), "K V - R E N U M");
  EXPECT_EQ(t.cell(1, 33).colour, kYellow);
  EXPECT_EQ(t.text(2, 13, 12), "Version 1.00");
  EXPECT_EQ(t.cell(2, 13).colour, kWhite);
  EXPECT_EQ(t.text(5, 37, 6), "║ KV ║");
  EXPECT_EQ(t.row(15),
            "A line that something jumps to is still reached: if one is not, "
            "send it in.");
  EXPECT_EQ(t.row(17), "INPUT  FILE: IN.BAS");
  EXPECT_EQ(t.row(18), "OUTPUT FILE: OUT.BAS");

  EXPECT_EQ(t.text(19, 66, 9), "RENUMBER:");
  EXPECT_EQ(t.cell(19, 66).colour, kLightCyan);
  EXPECT_EQ(t.text(20, 66, 15), "NEW  100       ");
  EXPECT_EQ(t.text(21, 66, 15), "OLD  FIRST LINE");
  EXPECT_EQ(t.text(22, 66, 15), "STEP 5         ");
  EXPECT_EQ(t.cell(20, 66).colour, kYellow);

  EXPECT_EQ(t.text(20, 1, 11), "START TIME:");
  EXPECT_TRUE(looks_like_time(t.text(20, 13, 11))) << t.row(20);
  EXPECT_TRUE(looks_like_time(t.text(21, 13, 11))) << t.row(21);
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");

  // Three lines in each pass; the empty record is none.
  EXPECT_EQ(t.row(23), "PASS ONE - RECORD NUMBER: 3");
  EXPECT_EQ(t.row(24), "PASS TWO - RECORD NUMBER: 3");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(23, 27).colour, kYellow);

  // The credit line was blanked; the summary and the closing line follow.
  EXPECT_EQ(t.row(25), "");
  EXPECT_EQ(t.row(26), "LINES RENUMBERED: 3   REFERENCES CHANGED: 2");
  EXPECT_EQ(t.cell(26, 1).colour, kGreen);
  EXPECT_EQ(t.row(28), "NO ERRORS DETECTED");
  EXPECT_EQ(t.cell(28, 1).colour, kGreen);
  EXPECT_EQ(dir.read("out.bas"),
            "100 GOTO 110\r\n105 PRINT\r\n110 GOTO 100\r\n\x1a");
}

TEST(RenumScreen, ShowsTheOldLineAndTheReportsAboveTheSummary) {
  ScratchDir dir;
  dir.write("in.bas", "10 GOTO 99\r\n20 GOSUB 98\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas", "30,20"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.text(21, 66, 15), "OLD  20        ");
  const int row = t.find_row("Undefined line 99 in 10");
  ASSERT_GT(row, 25) << t.bytes;
  EXPECT_EQ(t.cell(row, 1).colour, kYellow);
  EXPECT_EQ(t.row(row + 1), "Undefined line 98 in 30");
  EXPECT_EQ(t.row(row + 2), "LINES RENUMBERED: 1   REFERENCES CHANGED: 0");
  EXPECT_EQ(t.row(row + 4), "NO ERRORS DETECTED");
}

TEST(RenumScreen, ReportsARefusedProgramOnTheBottomRow) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n20 B\r\n5 C\x1b[31m\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.row(23), "PASS ONE - RECORD NUMBER: 3");
  const int row =
      t.find_row("ERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:");
  ASSERT_GT(row, 0) << t.bytes;
  EXPECT_EQ(t.cell(row, 1).colour, kGreen);
  EXPECT_EQ(t.row(row + 1), "5 C^[[31m");
  const std::string tail = t.bytes.substr(t.bytes.rfind("OUT OF ORDER"));
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos);
  EXPECT_FALSE(dir.exists("out.bas"));
}

TEST(RenumScreen, ShowsErrorsBeforeTheScreenWithoutDrawingIt) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"missing.bas", "out.bas"},
        {"in.bas", "out.bas", "10,,0"}}) {
    const TerminalRun t = run_in_terminal(kRenum, args, dir.path());
    EXPECT_EQ(t.exit_code, 1);
    EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos) << t.bytes;
    EXPECT_NE(t.bytes.find("ERROR - "), std::string::npos) << t.bytes;
  }
}

TEST(RenumScreen, FallsBackToPlainMessagesInASmallWindow) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n");
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas"}, dir.path(), {}, 24, 80);
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
}

TEST(RenumScreen, AnInterruptLeavesTheTerminalUsable) {
  ScratchDir dir;
  // The input is a pipe that never ends, so the run waits in pass 1 until
  // it is interrupted.
  PipeInput input(dir.file("in.bas"), "10 A\r\nB\r\n", true);
  TerminalOptions options;
  options.signal_when = "PASS TWO - RECORD NUMBER:";
  const TerminalRun t =
      run_in_terminal(kRenum, {"in.bas", "out.bas"}, dir.path(), options);
  EXPECT_EQ(t.exit_code, 128 + SIGINT);
  const std::size_t drawn = t.bytes.rfind("PASS TWO - RECORD NUMBER:");
  ASSERT_NE(drawn, std::string::npos) << t.bytes;
  const std::string tail = t.bytes.substr(drawn);
  EXPECT_NE(tail.find("\x1b[0m\x1b[?25h\x1b[r"), std::string::npos) << tail;
  EXPECT_FALSE(dir.exists("out.bas"));
}

}  // namespace
}  // namespace kv::test
