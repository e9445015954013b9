// kv-short's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

// Runs the built program in a terminal and compares the screen by row, column and colour, along
// with the files it leaves. Each test writes in.bas into a scratch directory of its own and passes
// relative names, so the names shown do not depend on where that directory lies. Rows and columns
// count from 1. Three tests follow runs that succeed, the last two runs that end with exit code 1.
const std::string kShort = KV_SHORT;

// Four records, the second empty: the counters must reach 4 though the output has three lines.
const char* const kProgram =
    "10 TOTAL=0\r\n\r\n20 FOR I=1 TO 3:TOTAL=TOTAL+I:NEXT\r\n30 PRINT "
    "TOTAL\r\n";

TEST(ShortScreen, ShowsTheReportNamePassRowsAndClosingLine) {
  ScratchDir dir;
  dir.write("in.bas", kProgram);
  ASSERT_EQ(::mkdir(dir.file("reports").c_str(), 0755), 0);
  const TerminalRun t = run_in_terminal(
      kShort, {"in.bas", "out.bas", "reports/names.txt"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;

  EXPECT_EQ(t.text(21, 68, 12), "REPORT FILE:");
  EXPECT_EQ(t.cell(21, 68).colour, kLightCyan);
  // The report name ends in column 79.
  const std::string report = "reports/names.txt";
  // 17 characters from column 63 to 79; the one read beyond them shows that column 80 stays blank.
  EXPECT_EQ(t.text(22, 80 - static_cast<int>(report.size()), report.size() + 1),
            report + " ");
  EXPECT_EQ(t.cell(22, 79).colour, kYellow);

  // Every record is counted in both passes, the empty line too.
  EXPECT_EQ(t.row(23), "PASS ONE - SCANNING   RECORD NUMBER: 4");
  EXPECT_EQ(t.row(24), "PASS TWO - PROCESSING RECORD NUMBER: 4");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  // The label fills columns 1 to 36, so column 38 holds the digit, in a colour of its own.
  EXPECT_EQ(t.cell(23, 38).colour, kYellow);
  EXPECT_EQ(t.cell(24, 38).colour, kYellow);

  // The elapsed-time label covers "WRITING REPORT FILE".
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");

  // Pass two blanked the credit line; the closing message follows in green.
  EXPECT_EQ(t.row(25), "");
  const int done = t.find_row("NO ERRORS DETECTED");
  // A row past 25 means that the message came below the status screen instead of overwriting it.
  ASSERT_GT(done, 25) << t.bytes;
  EXPECT_EQ(t.row(done), "NO ERRORS DETECTED");
  EXPECT_EQ(t.cell(done, 1).colour, kGreen);
  EXPECT_EQ(dir.read("out.bas"),
            "10 X0=0\r\n20 FOR I=1 TO 3:X0=X0+I:NEXT\r\n30 PRINT X0\r\n\x1a");
}

TEST(ShortScreen, ShowsNoneWithoutAReport) {
  ScratchDir dir;
  dir.write("in.bas", kProgram);
  const TerminalRun t =
      run_in_terminal(kShort, {"in.bas", "out.bas"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.text(21, 68, 12), "REPORT FILE:");
  // NONE takes columns 72 to 75, not ending in 79 as a report name does; comparing all 80 columns
  // catches leftovers.
  EXPECT_EQ(t.text(22, 1, 80), std::string(71, ' ') + "NONE     ");
  EXPECT_EQ(t.cell(22, 72).colour, kYellow);
  // Without a report the elapsed-time label is all of row 20 after the time.
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");
}

TEST(ShortScreen, ShowsTheEndOfAReportNameTooLongForTheRow) {
  ScratchDir dir;
  dir.write("in.bas", kProgram);
  const std::string deep = "a-directory-name-that-is-rather-long-indeed";
  ASSERT_EQ(::mkdir(dir.file(deep).c_str(), 0755), 0);
  // 82 characters in all, more than a whole row.
  const std::string report = deep + "/and-a-report-name-that-is-long-too.txt";
  const TerminalRun t =
      run_in_terminal(kShort, {"in.bas", "out.bas", report}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  const std::string shown = "-is-long-too.txt";
  EXPECT_EQ(t.text(22, 80 - static_cast<int>(shown.size()), shown.size()),
            shown);
  EXPECT_EQ(t.text(22, 80, 1), " ");
  // Pass one still stands in its row, so the long name neither wrapped nor scrolled the screen.
  EXPECT_EQ(t.row(23), "PASS ONE - SCANNING   RECORD NUMBER: 4");
}

TEST(ShortScreen, ReportsATokenizedProgramOnTheBottomRow) {
  ScratchDir dir;
  // A first byte of 0xFF marks a BASIC program saved in tokenized form.
  dir.write("in.bas", "\xFF\x01\x02\r\n10 A\r\n");
  const TerminalRun t =
      run_in_terminal(kShort, {"in.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  const int row = failure_row(
      t, "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!");
  EXPECT_EQ(t.row(row),
            "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!");
  // The first record is refused as it is read, before any count is shown.
  EXPECT_EQ(t.row(23), "PASS ONE - SCANNING   RECORD NUMBER:");
  EXPECT_EQ(dir.read("out.bas"), "");
}

TEST(ShortScreen, ReportsAFullDiskForTheReportOnTheBottomRow) {
  ScratchDir dir;
  dir.write("in.bas", kProgram);
  const TerminalRun t =
      run_in_terminal(kShort, {"in.bas", "out.bas", "/dev/full"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  failure_row(t, "Can't write /dev/full");
}

}  // namespace
}  // namespace kv::test
