/*
 * Checks a `Console` from both ends: what its in-memory image holds, read back with `cell` and
 * `read_char`, and what a terminal would show after the bytes it sends out. `Captured` collects
 * those bytes, and its `terminal()` flushes the console and replays them through `test::render`.
 * `expect_terminal_shows_image` then compares the two sides cell by cell, allowing for hidden rows
 * and scrolling. Tests of plain mode and of glyph choice build their consoles directly, with sinks
 * that append to local strings.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include "common/cp437.h"
#include "tests/support/screen_text.h"
#include "tests/support/terminal.h"

namespace kv {
namespace {

using test::row_text;

// A console on the screen whose terminal bytes are kept, and what a
// terminal of its shape shows after them.
struct Captured {
  // The sinks capture `this`, so the object must stay at its address while the console lives; the
  // console's deleted copy operations keep the struct from being copied.
  explicit Captured(TerminalShape shape = {})
      : shape(shape),
        console{true, Glyphs::kUnicode,
                [this](std::string_view b) { out.append(b); },
                [this](std::string_view b) { err.append(b); }, shape} {}
  // Members are built in this order and destroyed in reverse: `out` and `err` must stand before
  // `console`, so that a byte written during its construction or destruction still finds a live
  // string.
  TerminalShape shape;
  std::string out, err;
  Console console;
  test::TerminalRun terminal() {
    // Changes may still be waiting in the image, so they are presented first. The replay covers
    // everything in `out`; a test that clears it loses the earlier drawing.
    console.flush();
    return test::render(out, shape.rows, 80);
  }
};

// The terminal shows what the image holds, cell by cell: character,
// colour and background.
void expect_terminal_shows_image(Captured& screen, int hidden_rows = 0) {
  const test::TerminalRun t = screen.terminal();
  for (int row = 1 + hidden_rows; row <= Console::kRows; ++row) {
    for (int col = 1; col <= Console::kCols; ++col) {
      const Cell& cell = screen.console.cell(row, col);
      // Rendered rows count from the top of the scrollback. After one scroll, image row 1 is at
      // rendered row 2; with one hidden row and no scroll, image row 2 is at rendered row 1.
      const test::TerminalCell& shown =
          t.cell(row - hidden_rows + t.scrolled, col);
      ASSERT_EQ(shown.text, cp437_to_utf8(cell.ch)) << row << "," << col;
      // A blank shows no foreground, so its colour may differ between image and terminal. Its
      // background is visible and is compared for every cell.
      if (cell.ch != ' ') {
        ASSERT_EQ(shown.colour, cell.attr.fg + (cell.attr.bold ? 8 : 0))
            << row << "," << col;
      }
      ASSERT_EQ(shown.background, cell.attr.bg) << row << "," << col;
    }
  }
}

TEST(SetColour, GivesTheCellsTheCodesAttributes) {
  struct Case {
    int code, background;
    Attribute attr;
  };
  // A code is the base colour plus 8 for bold plus 16 for blinking: 30 = 16 + 8 + 6 gives colour 6
  // with both. Only the low three bits of the background count, so 8 gives 0 and 12 gives 4.
  const Case cases[] = {
      {2, 0, {2, 0, false, false}},  {4, 0, {4, 0, false, false}},
      {6, 0, {6, 0, false, false}},  {7, 0, {7, 0, false, false}},
      {10, 0, {2, 0, true, false}},  {11, 0, {3, 0, true, false}},
      {14, 0, {6, 0, true, false}},  {15, 0, {7, 0, true, false}},
      {1, 0, {1, 0, false, false}},  {18, 0, {2, 0, false, true}},
      {30, 0, {6, 0, true, true}},   {2, 8, {2, 0, false, false}},
      {2, 12, {2, 4, false, false}},
  };
  for (const Case& c : cases) {
    // A new console for each case keeps attributes set by the previous code out of the result.
    Captured screen;
    screen.console.clear_screen();
    screen.console.set_colour(c.code, c.background, 0);
    screen.console.write("X");
    EXPECT_EQ(screen.console.cell(1, 1).attr, c.attr) << "colour " << c.code;
    const test::TerminalRun t = screen.terminal();
    EXPECT_EQ(t.cell(1, 1).colour, c.attr.fg + (c.attr.bold ? 8 : 0))
        << "colour " << c.code;
    EXPECT_EQ(t.cell(1, 1).blink, c.attr.blink) << "colour " << c.code;
  }
}

TEST(SetColour, BoldAndBlinkTogetherAddToWhatIsOn) {
  Captured screen;
  screen.console.set_colour(18);  // blinking green
  screen.console.set_colour(24);  // adds bold and blinking, no reset
  screen.console.write("X");
  // 24 is 16 + 8 + 0, so base colour 0 replaces the green.
  EXPECT_EQ(screen.console.cell(1, 1).attr, (Attribute{0, 0, true, true}));
}

TEST(Console, MovesTheCursorWithOneBasedCoordinates) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.move_cursor(25, 80);
  EXPECT_EQ(screen.console.cursor_row(), 25);
  EXPECT_EQ(screen.console.cursor_col(), 80);
  screen.console.write_at(1, 1, "A");
  screen.console.write_at(25, 79, "Z");
  const test::TerminalRun t = screen.terminal();
  EXPECT_EQ(t.text(1, 1, 1), "A");
  EXPECT_EQ(t.text(25, 79, 1), "Z");
}

TEST(Console, ReadsACellAndLeavesTheCursorWhereItWas) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(5, 10, "KV");
  // Puts the cursor at a known place, so that a read which moved it would show in the checks
  // below.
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
  // This text lies inside the coming box, in columns 35 to 42 of its one interior row, and must
  // survive the drawing of the border.
  screen.console.write_at(4, 35, "old text");
  screen.console.move_cursor(12, 7);
  // Hidden beforehand, so that the later check proves `draw_box` itself shows the cursor.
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
  expect_terminal_shows_image(screen);

  screen.console.clear_box_interior(3, 30, 5, 49);
  // The interior excludes the border columns 30 and 49, which leaves columns 31 to 48, 18 cells.
  EXPECT_EQ(row_text(screen.console, 4, 31, 48), std::string(18, ' '));
  // Cleared cells become colour 0 on 0, not the default foreground 7.
  EXPECT_EQ(screen.console.cell(4, 31).attr, (Attribute{0, 0, false, false}));
  EXPECT_EQ(screen.console.read_char(4, 30), kBoxVertical);
  EXPECT_EQ(screen.console.read_char(4, 49), kBoxVertical);
  EXPECT_EQ(screen.console.cursor_row(), 12);
  expect_terminal_shows_image(screen);
}

TEST(Console, FillsABoxInteriorWithABackground) {
  Captured screen;
  screen.console.clear_screen();
  // The corners name the border, which stays unfilled: only rows 2 to 15 and columns 2 to 79 take
  // the background.
  screen.console.fill_box_interior(1, 1, 16, 80, 6);
  EXPECT_EQ(screen.console.cell(2, 2).attr.bg, 6);
  EXPECT_EQ(screen.console.cell(15, 79).attr.bg, 6);
  EXPECT_EQ(screen.console.cell(1, 2).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(16, 40).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(8, 1).attr.bg, 0);
  EXPECT_EQ(screen.console.cell(8, 80).attr.bg, 0);
  expect_terminal_shows_image(screen);
}

TEST(Console, ScrollsWhenALineFeedIsWrittenOnRow25) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(1, 1, "TOP");
  screen.console.write_at(2, 1, "SECOND");
  screen.console.write_at(25, 1, "BOTTOM");
  // Presents the rows before the scroll, so that the terminal has "TOP" on show to push into its
  // scrollback.
  screen.console.flush();
  screen.console.write("\nNEXT");
  EXPECT_EQ(row_text(screen.console, 1, 1, 6), "SECOND");
  EXPECT_EQ(row_text(screen.console, 24, 1, 6), "BOTTOM");
  // The two blanks stand where "BOTTOM" had its last letters, which shows that the row scrolled in
  // is empty.
  EXPECT_EQ(row_text(screen.console, 25, 1, 6), "NEXT  ");
  EXPECT_EQ(screen.console.cursor_row(), 25);
  EXPECT_EQ(screen.console.cursor_col(), 5);
  expect_terminal_shows_image(screen);
  // The terminal scrolled too: the top row went to its scrollback.
  const test::TerminalRun t = screen.terminal();
  EXPECT_EQ(t.scrolled, 1);
  EXPECT_EQ(t.row(1), "TOP");
  EXPECT_EQ(t.row(2), "SECOND");
}

TEST(Console, WrapsAfterColumn80) {
  Captured screen;
  screen.console.clear_screen();
  // A and B fill columns 79 and 80; C goes to column 1 of row 4.
  screen.console.write_at(3, 79, "ABC");
  EXPECT_EQ(row_text(screen.console, 3, 79, 80), "AB");
  EXPECT_EQ(screen.console.read_char(4, 1), 'C');
  expect_terminal_shows_image(screen);
}

TEST(Console, ABellTakesNoCell) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.write_at(25, 1, "\a!");
  EXPECT_EQ(screen.console.read_char(25, 1), '!');
  screen.console.flush();
  EXPECT_NE(screen.out.find('\a'), std::string::npos);
}

TEST(Console, ShowsLineDrawingAsUnicodeOrAscii) {
  std::string unicode, ascii;
  Console u(
      true, Glyphs::kUnicode, [&](std::string_view b) { unicode += b; },
      [](std::string_view) {});
  Console a(
      true, Glyphs::kAscii, [&](std::string_view b) { ascii += b; },
      [](std::string_view) {});
  // The bytes are, in order, 201, 205, 187, 186, 200, 188 and 196. In ASCII all four corners
  // become +, the double horizontal =, and the single one -.
  const std::string box = "\xC9\xCD\xBB\xBA\xC8\xBC\xC4";
  for (Console* c : {&u, &a}) {
    c->clear_screen();
    c->write(box);
    c->flush();
  }
  EXPECT_EQ(test::render(unicode).text(1, 1, 7), "╔═╗║╚╝─");
  EXPECT_EQ(test::render(ascii).text(1, 1, 7), "+=+|++-");
}

// What reaches the terminal is the image as it stands when presented;
// `refresh` presents it only when the last presentation is long enough ago.
TEST(Console, CoalescesUpdatesThatComeFasterThanATerminalShowsThem) {
  Captured screen;
  screen.console.clear_screen();
  screen.console.flush();
  // Measured after the first presentation, so that drawing the whole screen is not counted.
  const std::size_t before = screen.out.size();
  for (int i = 1; i <= 10000; ++i) {
    screen.console.write_at(23, 27, std::to_string(i));
    screen.console.refresh();
  }
  // Sending every number would take at least 10000 bytes. The size must be read before
  // `terminal()`, whose flush adds more.
  EXPECT_LT(screen.out.size() - before, 2000u);
  // The last `refresh` may have held back the final number; the flush in `terminal()` brings it
  // out.
  EXPECT_EQ(screen.terminal().text(23, 27, 5), "10000");
  expect_terminal_shows_image(screen);
}

TEST(Console, HidesTheTopRowOnA24RowTerminal) {
  Captured screen({.rows = 24, .colours = true});
  screen.console.clear_screen();
  screen.console.write_at(1, 1, "TITLE");
  screen.console.write_at(2, 1, "SECOND");
  screen.console.write_at(25, 1, "BOTTOM");
  const test::TerminalRun t = screen.terminal();
  // Row 0 means the text was not found.
  EXPECT_EQ(t.find_row("TITLE"), 0);
  EXPECT_EQ(t.row(1), "SECOND");
  EXPECT_EQ(t.row(24), "BOTTOM");
  expect_terminal_shows_image(screen, 1);
}

TEST(Console, WritesNoColourWhenAskedNotTo) {
  Captured screen({.rows = 25, .colours = false});
  screen.console.clear_screen();
  screen.console.set_colour(kYellow);
  screen.console.write_at(3, 3, "TEXT");
  screen.console.fill_box_interior(5, 5, 10, 20, kBrown);
  screen.console.restore_terminal();
  // Colour and attribute sequences end in "m", and the text written here has no small m, so a
  // single one would betray a sequence. `restore_terminal` runs first because its colour reset
  // must be left out too.
  EXPECT_EQ(screen.out.find('m'), std::string::npos) << screen.out;
  EXPECT_EQ(test::render(screen.out).text(3, 3, 4), "TEXT");
  EXPECT_EQ(screen.console.cell(3, 3).attr.fg, 6);  // the image keeps it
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
  // The message keeps its own leading line feed and gains one at the end; the screen operations
  // and flushes add no byte.
  EXPECT_EQ(out, "\nNO ERRORS DETECTED\n");
  EXPECT_EQ(err, "\n\aCan't open X.BAS\n");
}

TEST(Console, RestoresTheTerminalOnlyAfterDrawingAScreen) {
  Captured untouched;
  untouched.console.print("usage\n");
  untouched.console.restore_terminal();
  // On the screen a line feed goes out as carriage return and line feed. The exact match also
  // shows that restoring wrote nothing, as no screen was drawn.
  EXPECT_EQ(untouched.out, "usage\r\n");

  Captured drawn;
  drawn.console.clear_screen();
  drawn.console.hide_cursor();
  drawn.console.write_at(25, 1, "DONE");
  drawn.console.flush();
  // Drops the drawing's bytes, so that the searches below see only what `restore_terminal` writes.
  drawn.out.clear();
  drawn.console.restore_terminal();
  EXPECT_NE(drawn.out.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(drawn.out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(drawn.out.find("\x1b[r"), std::string::npos);
  // The cursor goes below the image, where the shell's prompt will stand.
  EXPECT_NE(drawn.out.find("\x1b[25;1H\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kv
