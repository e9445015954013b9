#include "common/console.h"

#include <gtest/gtest.h>

#include "common/frame.h"
#include "tests/support/screen_text.h"

namespace kv {
namespace {

using test::row_text;

// A console on the screen whose terminal bytes are kept for inspection.
struct Captured {
  std::string out, err;
  Console console{true, Glyphs::kAscii,
                  [this](std::string_view b) { out.append(b); },
                  [this](std::string_view b) { err.append(b); }};
  std::string take() {
    console.flush();
    std::string bytes;
    bytes.swap(out);
    return bytes;
  }
};

TEST(SetColour, WritesTheAttributeSequences) {
  struct Case {
    int code, background;
    std::string_view bytes;
    Attribute attr;
  };
  const Case cases[] = {
      {2, 0, "\x1b[0m\x1b[0m\x1b[32;40m", {2, 0, false, false}},
      {4, 0, "\x1b[0m\x1b[0m\x1b[31;40m", {4, 0, false, false}},
      {6, 0, "\x1b[0m\x1b[0m\x1b[33;40m", {6, 0, false, false}},
      {7, 0, "\x1b[0m\x1b[0m\x1b[37;40m", {7, 0, false, false}},
      {10, 0, "\x1b[0m\x1b[1m\x1b[32;40m", {2, 0, true, false}},
      {11, 0, "\x1b[0m\x1b[1m\x1b[36;40m", {3, 0, true, false}},
      {14, 0, "\x1b[0m\x1b[1m\x1b[33;40m", {6, 0, true, false}},
      {15, 0, "\x1b[0m\x1b[1m\x1b[37;40m", {7, 0, true, false}},
      {1, 0, "\x1b[0m\x1b[0m\x1b[34;40m", {1, 0, false, false}},
      {18, 0, "\x1b[0m\x1b[5m\x1b[32;40m", {2, 0, false, true}},
      {30, 0, "\x1b[5m\x1b[1m\x1b[33;40m", {6, 0, true, true}},
      {2, 8, "\x1b[0m\x1b[0m\x1b[32;40m", {2, 0, false, false}},
      {2, 12, "\x1b[0m\x1b[0m\x1b[32;41m", {2, 4, false, false}},
  };
  for (const Case& c : cases) {
    Captured screen;
    screen.console.set_colour(c.code, c.background, 0);
    EXPECT_EQ(screen.take(), c.bytes) << "colour " << c.code;
    screen.console.write("X");
    EXPECT_EQ(screen.console.cell(1, 1).attr, c.attr) << "colour " << c.code;
  }
}

TEST(SetColour, BoldAndBlinkTogetherAddToWhatIsOn) {
  Captured screen;
  screen.console.set_colour(18);  // blinking green
  screen.console.set_colour(24);  // adds bold and blinking, no reset
  screen.console.write("X");
  EXPECT_EQ(screen.console.cell(1, 1).attr, (Attribute{0, 0, true, true}));
}

TEST(Console, MovesTheCursorWithOneBasedCoordinates) {
  Captured screen;
  screen.console.move_cursor(1, 1);
  EXPECT_EQ(screen.take(), "\x1b[1;1H");
  screen.console.move_cursor(25, 80);
  EXPECT_EQ(screen.take(), "\x1b[25;80H");
  EXPECT_EQ(screen.console.cursor_row(), 25);
  EXPECT_EQ(screen.console.cursor_col(), 80);
}

TEST(Console, ReadsACellAndLeavesTheCursorWhereItWas) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(5, 10, "KV");
  screen.console.move_cursor(5, 10);
  EXPECT_EQ(screen.console.read_char(5, 11), 'V');
  EXPECT_EQ(screen.console.read_char(5, 10), 'K');
  EXPECT_EQ(screen.console.read_char(6, 10), ' ');
  EXPECT_EQ(screen.console.cursor_row(), 5);
  EXPECT_EQ(screen.console.cursor_col(), 10);
}

TEST(Console, DrawsABoxAndClearsItsInterior) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(4, 35, "old text");
  screen.console.move_cursor(12, 7);
  screen.console.hide_cursor();
  screen.console.draw_box(3, 30, 5, 49);
  EXPECT_EQ(screen.console.read_char(3, 30), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(3, 49), kBoxTopRight);
  EXPECT_EQ(screen.console.read_char(5, 30), kBoxBottomLeft);
  EXPECT_EQ(screen.console.read_char(5, 49), kBoxBottomRight);
  for (int c = 31; c <= 48; ++c) {
    EXPECT_EQ(screen.console.read_char(3, c), kBoxHorizontal);
    EXPECT_EQ(screen.console.read_char(5, c), kBoxHorizontal);
  }
  EXPECT_EQ(screen.console.read_char(3, 29), ' ');
  EXPECT_EQ(screen.console.read_char(3, 50), ' ');
  EXPECT_EQ(screen.console.read_char(4, 30), kBoxVertical);
  EXPECT_EQ(screen.console.read_char(4, 49), kBoxVertical);
  EXPECT_EQ(row_text(screen.console, 4, 35, 42), "old text");
  // The box leaves the cursor shown and where it was.
  EXPECT_TRUE(screen.console.cursor_shown());
  EXPECT_EQ(screen.console.cursor_row(), 12);
  EXPECT_EQ(screen.console.cursor_col(), 7);

  screen.console.clear_box_interior(3, 30, 5, 49);
  EXPECT_EQ(row_text(screen.console, 4, 31, 48), std::string(18, ' '));
  EXPECT_EQ(screen.console.cell(4, 31).attr, (Attribute{0, 0, false, false}));
  EXPECT_EQ(screen.console.read_char(4, 30), kBoxVertical);
  EXPECT_EQ(screen.console.read_char(4, 49), kBoxVertical);
  EXPECT_EQ(screen.console.cursor_row(), 12);
}

TEST(Console, FillsABoxInteriorWithABackground) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.fill_box_interior(1, 1, 16, 80, 6);
  EXPECT_EQ(screen.console.cell(2, 2).attr.bg, 6);
  EXPECT_EQ(screen.console.cell(15, 79).attr.bg, 6);
  EXPECT_EQ(screen.console.cell(1, 2).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(16, 40).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(8, 1).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(8, 80).attr.bg, 0);
}

TEST(Console, ScrollsWhenALineFeedIsWrittenOnRow25) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(1, 1, "TOP");
  screen.console.write_at(2, 1, "SECOND");
  screen.console.write_at(25, 1, "BOTTOM");
  screen.console.write("\nNEXT");
  EXPECT_EQ(row_text(screen.console, 1, 1, 6), "SECOND");
  EXPECT_EQ(row_text(screen.console, 24, 1, 6), "BOTTOM");
  EXPECT_EQ(row_text(screen.console, 25, 1, 6), "NEXT  ");
  EXPECT_EQ(screen.console.cursor_row(), 25);
  EXPECT_EQ(screen.console.cursor_col(), 5);
}

TEST(Console, WrapsAfterColumn80) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(3, 79, "ABC");
  EXPECT_EQ(row_text(screen.console, 3, 79, 80), "AB");
  EXPECT_EQ(screen.console.read_char(4, 1), 'C');
}

TEST(Console, ABellTakesNoCell) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(25, 1, "\a!");
  EXPECT_EQ(screen.console.read_char(25, 1), '!');
  EXPECT_NE(screen.take().find('\a'), std::string::npos);
}

TEST(Console, ShowsLineDrawingAsUnicodeOrAscii) {
  std::string unicode, ascii;
  Console u(
      true, Glyphs::kUnicode, [&](std::string_view b) { unicode += b; },
      [](std::string_view) {});
  Console a(
      true, Glyphs::kAscii, [&](std::string_view b) { ascii += b; },
      [](std::string_view) {});
  const std::string box = "\xC9\xCD\xBB\xBA\xC8\xBC\xC4";
  u.write(box);
  a.write(box);
  u.flush();
  a.flush();
  EXPECT_EQ(unicode, "╔═╗║╚╝─");
  EXPECT_EQ(ascii, "+=+|++-");
}

TEST(Console, PlainModeWritesOnlyTheMessages) {
  std::string out, err;
  Console console(
      false, Glyphs::kUnicode, [&](std::string_view b) { out += b; },
      [&](std::string_view b) { err += b; });
  console.hide_cursor();
  console.set_colour(14);
  console.clear_screen();
  console.write_at(17, 1, "INPUT  FILE: ");
  console.error("\n\aCan't open X.BAS");
  console.print("\nNO ERRORS DETECTED");
  console.flush();
  console.restore_terminal();
  console.flush();
  EXPECT_EQ(out, "\nNO ERRORS DETECTED\n");
  EXPECT_EQ(err, "\n\aCan't open X.BAS\n");
}

TEST(Console, RestoresTheTerminalOnlyAfterDrawingAScreen) {
  Captured untouched;
  untouched.console.print("usage\n");
  untouched.console.restore_terminal();
  EXPECT_EQ(untouched.take(), "usage\r\n");

  Captured drawn;
  drawn.console.clear_screen();
  drawn.console.hide_cursor();
  drawn.console.write_at(25, 1, "DONE");
  drawn.take();
  drawn.console.restore_terminal();
  const std::string bytes = drawn.take();
  EXPECT_NE(bytes.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[r"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[25;5H"), std::string::npos);
}

TEST(Frame, DrawsTheSignOnAndFileRows) {
  Captured screen;
  draw_frame(screen.console, {"K V - T A L L Y", "2.00", kCommonAppeal},
             "IN.BAS", "OUT\x1b.BAS");
  EXPECT_EQ(row_text(screen.console, 1, 33, 47), "K V - T A L L Y");
  EXPECT_EQ(row_text(screen.console, 2, 13, 24), "Version 2.00");
  EXPECT_EQ(screen.console.read_char(4, 37), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(4, 42), kBoxTopRight);
  EXPECT_EQ(row_text(screen.console, 5, 38, 41), " KV ");
  EXPECT_EQ(screen.console.read_char(6, 42), kBoxBottomRight);
  EXPECT_EQ(screen.console.read_char(16, 1), kSingleHorizontal);
  EXPECT_EQ(screen.console.read_char(16, 79), kSingleHorizontal);
  EXPECT_EQ(screen.console.read_char(16, 80), ' ');
  EXPECT_EQ(screen.console.cell(16, 1).attr, (Attribute{6, 0, false, false}));
  EXPECT_EQ(screen.console.cell(25, 22).attr, (Attribute{4, 0, false, false}));
  EXPECT_EQ(row_text(screen.console, 17, 1, 19), "INPUT  FILE: IN.BAS");
  EXPECT_EQ(row_text(screen.console, 18, 1, 22), "OUTPUT FILE: OUT^[.BAS");
  EXPECT_EQ(screen.console.cell(17, 1).attr, (Attribute{3, 0, true, false}));
  EXPECT_EQ(screen.console.cell(17, 14).attr, (Attribute{6, 0, true, false}));
  EXPECT_FALSE(screen.console.cursor_shown());
  EXPECT_EQ(screen.take().find("\x1b.BAS"), std::string::npos);
}

}  // namespace
}  // namespace kv
