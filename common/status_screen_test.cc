/*
 * Runs the status screen against a console held in memory and reads characters and colours back by
 * row and column, both counted from 1 and with the last column included. The checks therefore pin
 * exact positions, and moving a label or a box by one column fails them. Every test builds its own
 * Screen, so nothing drawn in one is seen by another.
 */
#include "common/status_screen.h"

#include <gtest/gtest.h>

#include "tests/support/screen_text.h"

namespace kv {
namespace {

using test::row_text;

// The console must be declared before the screen, which keeps a reference to it. Both callbacks
// discard what they receive, so the tests write nothing to a terminal.
struct Screen {
  Console console{true, Glyphs::kAscii, [](std::string_view) {},
                  [](std::string_view) {}};
  StatusScreen screen{console, kTallyScreen};
};

TEST(StatusScreen, DrawsTheSignOnFileRowsAndLabels) {
  Screen s;
  // The ESC in the output name checks that a control character reaches the row as ^[, taking two
  // columns.
  s.screen.draw({"K V - T A L L Y", kCommonAppeal}, "2.00", "IN.BAS",
                "OUT\x1b.BAS");
  const Console& c = s.console;
  EXPECT_EQ(row_text(c, 1, 33, 47), "K V - T A L L Y");
  EXPECT_EQ(row_text(c, 2, 13, 74),
            "Version 2.00, KV BASIC tools, 2026, free software, MIT licence");
  EXPECT_EQ(c.read_char(4, 37), kBoxTopLeft);
  EXPECT_EQ(c.read_char(4, 42), kBoxTopRight);
  EXPECT_EQ(row_text(c, 5, 38, 41), " KV ");
  EXPECT_EQ(c.read_char(6, 42), kBoxBottomRight);
  EXPECT_EQ(c.read_char(16, 1), kSingleHorizontal);
  EXPECT_EQ(c.read_char(16, 79), kSingleHorizontal);
  EXPECT_EQ(c.read_char(16, 80), ' ');
  EXPECT_EQ(c.cell(16, 1).attr, (Attribute{6, 0, false, false}));
  EXPECT_EQ(c.cell(25, 22).attr, (Attribute{4, 0, false, false}));
  // The label fills columns 1 to 13, so the name starts at 14, where the colour changes.
  EXPECT_EQ(row_text(c, 17, 1, 19), "INPUT  FILE: IN.BAS");
  EXPECT_EQ(row_text(c, 18, 1, 22), "OUTPUT FILE: OUT^[.BAS");
  EXPECT_EQ(c.cell(17, 1).attr, (Attribute{3, 0, true, false}));
  EXPECT_EQ(c.cell(17, 14).attr, (Attribute{6, 0, true, false}));
  EXPECT_EQ(row_text(c, 23, 1, 26), "PROCESSING RECORD NUMBER: ");
  EXPECT_EQ(row_text(c, 20, 1, 11), "START TIME:");
  EXPECT_EQ(row_text(c, 21, 1, 11), "STOP  TIME:");
  EXPECT_FALSE(c.cursor_shown());
}

TEST(StatusScreen, ShowsTheElapsedTimeUnderItsLabel) {
  Screen s;
  s.console.clear_screen();
  // One hundredth apart, yet every field differs: the subtraction has to borrow through seconds,
  // minutes and hours.
  s.screen.show_times({10, 59, 59, 99}, {11, 0, 0, 0});
  EXPECT_EQ(row_text(s.console, 20, 27, 55), "ELAPSED TIME: HH MM SS 100ths");
  EXPECT_EQ(row_text(s.console, 21, 41, 53), "00 00 00   01");
  EXPECT_EQ(row_text(s.console, 21, 13, 23), "11:00:00.00");
  EXPECT_EQ(s.console.cell(21, 41).attr, (Attribute{6, 0, true, false}));
}

// A name too long for its row keeps its end, where the file's own name
// stands, and never runs past the row.
TEST(StatusScreen, CutsANameTooLongForItsRow) {
  Screen s;
  const std::string name = std::string(200, 'D') + "/SUB/DIR/PROG.BAS";
  s.screen.draw({"K V - T A L L Y", kCommonAppeal}, "2.00", name, "OUT.BAS");
  // The name has columns 14 to 80, which is 67: three dots, then the last 64 characters.
  EXPECT_EQ(row_text(s.console, 17, 14, 16), "...");
  EXPECT_EQ(row_text(s.console, 17, 64, 80), "/SUB/DIR/PROG.BAS");
  EXPECT_EQ(row_text(s.console, 18, 1, 20), "OUTPUT FILE: OUT.BAS");
  EXPECT_EQ(fitted("ABCDEF", 6), "ABCDEF");
  EXPECT_EQ(fitted("ABCDEFG", 6), "...EFG");
}

TEST(StatusScreen, WidensTheTrimCounterBoxForLongCounters) {
  for (int digits : {5, 7, 12}) {
    SCOPED_TRACE(digits);
    Screen s;
    s.console.clear_screen();
    s.screen.draw_trim_pass(digits);
    const std::string counter(static_cast<std::size_t>(digits), '9');
    // Twelve nines need a long of 64 bits; std::stol throws if the value does not fit.
    s.screen.show_trim_counter(std::stol(counter));
    // The counter starts in column 51 and one column stays free before the border: 5 digits put it
    // at 57, 12 digits at 64.
    const int right = std::max(56, 51 + digits + 1);
    EXPECT_EQ(s.console.read_char(8, right), kBoxTopRight);
    EXPECT_EQ(s.console.read_char(9, right), kBoxVertical);
    EXPECT_EQ(s.console.read_char(10, right), kBoxBottomRight);
    // The outer box over the sign-on block stays whole.
    EXPECT_EQ(s.console.read_char(9, 80), kBoxVertical);
    EXPECT_EQ(row_text(s.console, 9, 51, 50 + digits), counter);
  }
}

}  // namespace
}  // namespace kv
