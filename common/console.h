// The status screen: an 80x25 text screen kept as an image in memory and
// mirrored onto the terminal with ANSI/VT escape sequences.  When standard
// output cannot show the screen (plain mode), every screen operation still
// keeps the image but nothing of it is written; only the messages are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

struct Attribute {
  std::uint8_t fg = 7;  // base colour 0-7 in PC order
  std::uint8_t bg = 0;
  bool bold = false;
  bool blink = false;
  bool operator==(const Attribute&) const = default;
};

struct Cell {
  unsigned char ch = ' ';  // code page 437 byte
  Attribute attr;
};

// How the screen's code page 437 characters reach the terminal.
enum class Glyphs { kUnicode, kAscii };

// Colour codes in use: PC colour plus 8 for bold (and 16 for blinking).
enum Colour : int {
  kGreen = 2,
  kRed = 4,
  kBrown = 6,
  kWhite = 7,
  kLightGreen = 10,
  kLightCyan = 11,
  kYellow = 14,
  kBrightWhite = 15,
};

// Line-drawing characters of the status screen (code page 437).
inline constexpr unsigned char kBoxTopLeft = 201, kBoxTopRight = 187,
                               kBoxBottomLeft = 200, kBoxBottomRight = 188,
                               kBoxHorizontal = 205, kBoxVertical = 186,
                               kSingleHorizontal = 196;

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  using Sink = std::function<void(std::string_view)>;

  // `screen`: whether the screen reaches the terminal.  `out` and `err`
  // receive the bytes for standard output and standard error.
  Console(bool screen, Glyphs glyphs, Sink out, Sink err);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool screen() const { return screen_; }

  // Screen operations; rows and columns count from 1.
  void clear_screen();
  void set_colour(int code, int background = 0, int border = 0);
  void move_cursor(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  unsigned char read_char(int row, int col) const;
  const Cell& cell(int row, int col) const;
  void hide_cursor();
  void show_cursor();
  bool cursor_shown() const { return cursor_shown_; }
  void draw_box(int top, int left, int bottom, int right);
  void clear_box_interior(int top, int left, int bottom, int right);
  void fill_box_interior(int top, int left, int bottom, int right,
                         int background);

  // Writes text at the cursor in the current colour; a line feed moves to
  // column 1 of the next row and scrolls on row 25.  A bell rings and takes
  // no cell.  Text that came from outside must pass through `visible`.
  void write(std::string_view text);
  void write_at(int row, int col, std::string_view text);

  // Messages, written in both modes.  On the screen they go through the
  // image at the cursor; in plain mode, without the screen, `error` goes to
  // standard error and `print` to standard output, each ended by a line
  // feed.
  void print(std::string_view text);
  void error(std::string_view text);
  // Whether standard output and standard error are terminals: a bell in a
  // plain message is written only to a terminal.
  void set_terminals(bool out, bool err) {
    out_is_terminal_ = out;
    err_is_terminal_ = err;
  }
  // Standard output carries the program's result: no screen is drawn, and
  // every message goes to standard error.
  void send_messages_to_standard_error();

  // Sends what is buffered to the terminal.
  void flush();
  // Leaves the terminal usable: colours reset, cursor shown, scrolling
  // region restored.  Called once at the end of a run.
  void restore_terminal();

 private:
  void emit(std::string_view bytes);
  void emit_glyph(unsigned char c);
  void emit_cursor_move();
  void emit_attribute(const Attribute& a);
  void put_char(unsigned char c);
  void line_feed();
  void scroll_up();
  void blank_window(int top, int left, int bottom, int right,
                    const Attribute& a);
  void plain_message(const Sink& sink, bool to_terminal, std::string_view text);
  void screen_message(std::string_view text);

  bool screen_;
  Glyphs glyphs_;
  Sink out_, err_;
  bool out_is_terminal_ = true, err_is_terminal_ = true;
  std::string pending_;
  bool screen_started_ = false;
  Cell image_[kRows][kCols];
  int row_ = 1, col_ = 1;
  Attribute attr_;
  bool cursor_shown_ = true;
};

// Whether standard output is a terminal that can show the 80x25 screen:
// a tty, TERM set and not "dumb", a window of at least 80x25.
bool stdout_can_show_screen();
// Unicode line drawing when the locale's character set is UTF-8.
Glyphs glyphs_for_locale();

// For an interrupt handler only: writes, with async-signal-safe calls, what
// `restore_terminal` writes, if a screen has been drawn.
void restore_terminal_after_signal();

}  // namespace kv
