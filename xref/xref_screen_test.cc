// kv-xref's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

const std::string kXref = KV_XREF;

constexpr int kYellow = 14, kLightCyan = 11, kGreen = 2;

// The frame, the names and the times are every program's (see
// tests/shared_promises_test.cc); these rows are kv-xref's own.
TEST(XrefScreen, ShowsTheRecordsReadAndTheSummary) {
  ScratchDir dir;
  dir.write("in.bas", "10 GOSUB 30\r\n\r\nGOTO 99\r\n30 A = 1: RETURN\r\n");
  const TerminalRun t =
      run_in_terminal(kXref, {"in.bas", "report.txt"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.row(18), "OUTPUT FILE: report.txt");
  // Every record is counted, the empty one too.
  EXPECT_EQ(t.row(23), "READING RECORD NUMBER: 4");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(23, 24).colour, kYellow);
  EXPECT_EQ(t.row(25),
            "LINES: 3   LINE REFERENCES: 2   UNDEFINED: 1   VARIABLES: 1");
  EXPECT_EQ(t.cell(25, 1).colour, kGreen);
  EXPECT_EQ(t.row(26), "NO ERRORS DETECTED");
  EXPECT_NE(dir.read("report.txt").find("Undefined line 99 in #3"),
            std::string::npos);
}

TEST(XrefScreen, DrawsNothingWhenQuiet) {
  ScratchDir dir;
  dir.write("in.bas", "10 END\r\n");
  const TerminalRun t =
      run_in_terminal(kXref, {"-q", "in.bas", "report.txt"}, dir.path());
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes, "");
  EXPECT_TRUE(dir.exists("report.txt"));
}

}  // namespace
}  // namespace kv::test
