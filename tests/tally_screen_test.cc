// kv-tally's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

const std::string kTally = KV_TALLY;

constexpr int kYellow = 14, kLightCyan = 11, kGreen = 2, kWhite = 7,
              kLightGreen = 10, kBrown = 6;

// A time of day as the time rows show it.
bool looks_like_time(const std::string& t) {
  if (t.size() != 11) return false;
  for (int i : {2, 5}) if (t[i] != ':') return false;
  if (t[8] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 9, 10})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

TEST(TallyScreen, ShowsTheFrameCounterAndTimes) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\nB\r\n\r\nC\r\n20 D\r\n");
  const TerminalRun t = run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  // The end of the run scrolls the screen: 60 blanks on row 25, then two
  // line ends and a fresh line for the prompt.
  ASSERT_EQ(t.scrolled, 3);

  EXPECT_EQ(t.text(1, 33, 15), "K V - T A L L Y");
  EXPECT_EQ(t.cell(1, 33).colour, kYellow);
  EXPECT_EQ(t.text(2, 13, 12), "Version 2.00");
  EXPECT_EQ(t.cell(2, 13).colour, kWhite);
  EXPECT_EQ(t.text(4, 37, 6), "╔════╗");
  EXPECT_EQ(t.text(5, 37, 6), "║ KV ║");
  EXPECT_EQ(t.text(6, 37, 6), "╚════╝");
  EXPECT_EQ(t.cell(5, 39).colour, kLightGreen);
  EXPECT_EQ(t.cell(8, 15).colour, kGreen);
  std::string separator;
  for (int i = 0; i < 79; ++i) separator += "─";
  EXPECT_EQ(t.text(16, 1, 79), separator);
  EXPECT_EQ(t.cell(16, 80).text, " ");
  EXPECT_EQ(t.cell(16, 1).colour, kBrown);

  EXPECT_EQ(t.row(17), "INPUT  FILE: IN.BAS");
  EXPECT_EQ(t.cell(17, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(17, 14).colour, kYellow);
  EXPECT_EQ(t.row(18), "OUTPUT FILE: OUT.BAS");

  EXPECT_EQ(t.text(20, 1, 11), "START TIME:");
  EXPECT_EQ(t.text(21, 1, 11), "STOP  TIME:");
  EXPECT_EQ(t.cell(20, 1).colour, kLightCyan);
  EXPECT_TRUE(looks_like_time(t.text(20, 13, 11))) << t.row(20);
  EXPECT_TRUE(looks_like_time(t.text(21, 13, 11))) << t.row(21);
  EXPECT_EQ(t.cell(20, 13).colour, kYellow);
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");
  EXPECT_EQ(t.cell(20, 27).colour, kLightCyan);
  EXPECT_EQ(t.cell(21, 41).colour, kYellow);
  EXPECT_EQ(t.text(21, 43, 1) + t.text(21, 46, 1) + t.text(21, 49, 3), "     ");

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
  const TerminalRun t = run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.row(23), "PROCESSING RECORD NUMBER: 3");
  const int row = t.find_row("CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER");
  ASSERT_GT(row, 0) << t.bytes;
  EXPECT_EQ(t.cell(row, 1).colour, kGreen);
  EXPECT_EQ(t.row(row + 2), "11 C^[[31m");
  // The terminal is left usable: cursor shown, colours reset.
  const std::string tail = t.bytes.substr(t.bytes.rfind("CAN'T RENUMBER"));
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos);
}

TEST(TallyScreen, ShowsErrorsBeforeTheScreenWithoutDrawingIt) {
  ScratchDir dir;
  const TerminalRun t = run_in_terminal(kTally, {"missing.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  EXPECT_NE(t.bytes.find("Can't open MISSING.BAS"), std::string::npos);
}

TEST(TallyScreen, FallsBackToPlainMessagesInASmallWindow) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n");
  const TerminalRun t =
      run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path(), {}, 24, 80);
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
  const TerminalRun dumb = run_in_terminal(kTally, {"in.bas", "out.bas"},
                                           dir.path(), {"TERM=dumb"});
  EXPECT_EQ(dumb.bytes.find('\x1b'), std::string::npos);
}

TEST(TallyScreen, DrawsLineCharactersInAsciiOutsideUtf8) {
  ScratchDir dir;
  dir.write("in.bas", "10 A\r\n");
  const TerminalRun t = run_in_terminal(kTally, {"in.bas", "out.bas"},
                                        dir.path(), {"LANG=C", "LC_ALL=C"});
  ASSERT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.text(4, 37, 6), "+====+");
  EXPECT_EQ(t.text(16, 1, 3), "---");
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST(TallyScreen, AnInterruptLeavesTheTerminalUsable) {
  ScratchDir dir;
  // The input is a pipe that never ends, so the run waits in its record
  // loop until it is interrupted.
  PipeInput input(dir.file("in.bas"), "10 A\r\nB\r\n", true);
  TerminalOptions options;
  options.signal_when = "NUMBER: ";
  const TerminalRun t =
      run_in_terminal(kTally, {"in.bas", "out.bas"}, dir.path(), options);
  EXPECT_EQ(t.exit_code, 128 + SIGINT);
  const std::string tail = t.bytes.substr(t.bytes.rfind("NUMBER: "));
  EXPECT_NE(tail.find("\x1b[0m\x1b[?25h\x1b[r"), std::string::npos) << tail;
}

}  // namespace
}  // namespace kv::test
