// kv-plain's status screen as an 80x25 terminal shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

// Runs the kv-plain binary on small BASIC programs inside an emulated terminal and checks where
// text, colours and box edges end up, along with the exit code and sometimes the output file. The
// tests go through one helper, which sets up a scratch directory, runs the program there and
// returns the captured screen. Rows and columns count from 1, and rows keep their numbers after a
// scroll, so row 25 still finds the closing line once the screen has moved up.
const std::string kPlain = KV_PLAIN;

const std::string kProgram =
    "10 REM counting\r\n"
    "20 FOR I=1 TO 3: GOSUB 100: NEXT I\r\n"
    "30 END\r\n"
    "100 PRINT I ' show it\r\n"
    "110 RETURN\r\n";

TerminalRun run_on(const std::string& program,
                   const std::vector<std::string>& options,
                   std::string* output = nullptr) {
  ScratchDir dir;
  dir.write("in.bas", program);
  std::vector<std::string> args = {"in.bas", "out.bas"};
  args.insert(args.end(), options.begin(), options.end());
  TerminalRun t = run_in_terminal(kPlain, args, dir.path());
  // Read here because the scratch directory goes out of scope on return.
  if (output) *output = dir.read("out.bas");
  return t;
}

TEST(PlainScreen, ShowsTheOptionsPassRowsAndClosingLine) {
  std::string output;
  const TerminalRun t = run_on(kProgram, {}, &output);
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  // The closing line fills row 25 to column 70; the run's last line end
  // then scrolls the screen once.
  ASSERT_EQ(t.scrolled, 1);

  EXPECT_EQ(t.text(19, 70, 8), "OPTIONS:");
  EXPECT_EQ(t.cell(19, 70).colour, kLightCyan);
  // The field spans columns 66 to 80; six blanks put the N of NONE at column 72, where the colour
  // is checked.
  EXPECT_EQ(t.text(20, 66, 15), "      NONE     ");
  EXPECT_EQ(t.cell(20, 72).colour, kYellow);

  // Each pass row shows the line-number field of the last numbered record.
  EXPECT_EQ(t.row(23), "PASS ONE: 110");
  EXPECT_EQ(t.row(24), "PASS TWO: 110");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  // "PASS ONE: " takes ten columns, so the number starts at column 11.
  EXPECT_EQ(t.cell(23, 11).colour, kYellow);

  // The credit line is gone; the closing line stands on row 25 in green.
  EXPECT_EQ(t.text(25, 1, 80), "NO ERRORS DETECTED" + std::string(62, ' '));
  EXPECT_EQ(t.cell(25, 1).colour, kGreen);
  EXPECT_EQ(output.back(), '\x1a');
}

// The reports of jumps to missing lines scroll up above the closing line,
// one a row, as kv-renum's do, the last one too, as does the line that
// the warning of keywords in lower case names.
TEST(PlainScreen, ShowsTheReportsOfMissingLinesAboveTheClosingLine) {
  const TerminalRun t =
      run_on("10 GOTO 99\r\n20 GOSUB 98\r\n30 END\r\n", {});
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  const int row = t.find_row("Undefined line 99 in 10");
  ASSERT_GT(row, 0) << t.bytes;
  EXPECT_EQ(t.row(row), "Undefined line 99 in 10");
  EXPECT_EQ(t.cell(row, 1).colour, kYellow);
  EXPECT_EQ(t.row(row + 1), "Undefined line 98 in 20");
  EXPECT_EQ(t.row(row + 2), "NO ERRORS DETECTED");

  // Line 20 keeps the number that gosub needs by the THEN in capitals.
  const TerminalRun lower =
      run_on("10 gosub 20:IF X THEN 20\r\n20 RETURN\r\n", {});
  ASSERT_EQ(lower.exit_code, 0) << lower.bytes;
  const int warning = lower.find_row("WARNING - LOWER CASE VERBS IGNORED");
  ASSERT_GT(warning, 0) << lower.bytes;
  EXPECT_EQ(lower.row(warning + 1), "10 gosub 20:IF X THEN 20");
  EXPECT_EQ(lower.row(warning + 2), "NO ERRORS DETECTED");
}

TEST(PlainScreen, OptionLabelsFillTheFreeRowsInOrder) {
  struct Case {
    const char* field;
    std::vector<std::string> labels;  // rows 20 on
  };
  // The options are given out of order on purpose: the labels follow a fixed order, not the order
  // typed.
  const Case cases[] = {
      {"/T/R/C/L",
       {"LOWERCASE SCAN", "REMOVE COMMENTS", "REWORK RETURNS",
        "TRIM (PASS 3)"}},
      {"/R/I/L/C",
       {"LOWERCASE SCAN", "INDENT LINES", "REMOVE COMMENTS", "REWORK RETURNS"}},
      {"/C", {"REMOVE COMMENTS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const TerminalRun t = run_on(kProgram, {c.field});
    ASSERT_EQ(t.exit_code, 0) << t.bytes;
    int row = 20;
    for (const std::string& label : c.labels) {
      EXPECT_EQ(t.text(row, 66, static_cast<int>(label.size())), label);
      EXPECT_EQ(t.cell(row, 66).colour, kYellow);
      ++row;
    }
    // `row` carries on from the last label: after /C alone, rows 21 to 24 must be blank.
    for (; row <= 24; ++row)
      EXPECT_EQ(t.text(row, 66, 15), std::string(15, ' '));
  }
}

TEST(PlainScreen, FieldsArePrintedOverWhatStoodThere) {
  // Numbers rise, so only leading zeros make a later field shorter.
  const TerminalRun t = run_on("00010 GOTO 20\r\n20 END\r\n", {});
  ASSERT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.row(23), "PASS ONE: 20010");
  EXPECT_EQ(t.row(24), "PASS TWO: 20010");
}

TEST(PlainScreen, TheTrimPassRunsAfterPassTwo) {
  std::string output;
  const TerminalRun t = run_on(kProgram, {"/C/T"}, &output);
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_NE(t.row(4).find("PASS THREE: TRIM"), std::string::npos);
  EXPECT_EQ(t.row(23), "PASS ONE: 110");
  EXPECT_EQ(t.text(25, 1, 18), "NO ERRORS DETECTED");
  EXPECT_EQ(output,
            "FOR I=1 TO 3:GOSUB 100:NEXT I\r\nEND\r\n100 PRINT I \r\n"
            "RETURN\r\n\x1a");
}

// A counter of seven digits has a box wide enough for it; the box over the
// sign-on block stays whole.
TEST(PlainScreen, TheTrimCounterBoxHoldsSevenDigits) {
  std::string program;
  // A million records are needed for the counter to reach seven digits.
  for (int i = 0; i < 1000000; ++i) program += " A\r\n";
  const TerminalRun t = run_on(program, {"/C/T"});
  ASSERT_EQ(t.exit_code, 0) << t.bytes.substr(0, 2000);
  // 26 characters of label and 7 digits fill columns 25 to 57, leaving column 58 free before the
  // edge at 59.
  EXPECT_EQ(t.text(9, 25, 33), "PROCESSING RECORD NUMBER: 1000000");
  EXPECT_EQ(t.text(8, 59, 1), "╗");
  EXPECT_EQ(t.text(9, 59, 1), "║");
  EXPECT_EQ(t.text(10, 59, 1), "╝");
  EXPECT_EQ(t.text(9, 80, 1), "║");
  EXPECT_EQ(t.text(1, 80, 1), "╗");
}

TEST(PlainScreen, PassErrorsStandOnTheBottomRowInGreen) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> options;
    std::string message;
    std::string pass_one;
  };
  const Case cases[] = {
      {"tokenized",
       "\xFF\x01\r\n",
       {},
       "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE",
       "PASS ONE:"},
      {"invalid number",
       "10 END\r\n123456 X\r\n",
       {},
       "ERROR - INVALID LINE NUMBER",
       "PASS ONE: 10"},
      {"first line with /R",
       "1 END\r\n",
       {"/R"},
       "ERROR - STARTING LINE NUMBER NOT >2 AND /R SPECIFIED",
       "PASS ONE: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    const TerminalRun t = run_on(c.input, c.options, &output);
    EXPECT_EQ(t.exit_code, 1);
    EXPECT_GT(failure_row(t, c.message), 25);
    // The row keeps the last number accepted before the error: 10 when 123456 is refused, none for
    // the tokenized file.
    EXPECT_EQ(t.row(23), c.pass_one);
    EXPECT_EQ(t.row(24), "PASS TWO:");
    EXPECT_EQ(output, "");
  }
}

TEST(PlainScreen, ShowsTheInvalidRecordVisibly) {
  const TerminalRun t = run_on("1234567\x1b[31m X\r\n", {});
  EXPECT_EQ(t.exit_code, 1);
  const int row = t.find_row("ERROR - INVALID LINE NUMBER");
  ASSERT_GT(row, 0);
  // The escape byte must appear as ^[; sent raw, it would change the colour and disappear from the
  // text.
  EXPECT_EQ(t.row(row + 1), "1234567^[[31m X");
}

TEST(PlainScreen, ShowsOptionErrorsWithoutDrawingTheScreen) {
  // The first element names its type so that the list's element type can be deduced. /T fails
  // alone, although /C/T runs.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"/X"}, {"/T"}}) {
    const TerminalRun t = run_on(kProgram, options);
    EXPECT_EQ(t.exit_code, 1);
    // Without an escape byte, no cursor movement or colour sequence can have been sent.
    EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace kv::test
