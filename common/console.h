// The status screen's terminal layer: an 80x25 text screen kept as an image
// in memory, which is the one truth about what the screen shows, and
// presented on the terminal with ANSI/VT escape sequences.
//
// Every screen operation changes the image at once; the terminal receives
// what changed when the image is presented: `flush` presents it now,
// `refresh` at most about thirty times a second, so that a counter updated
// for every record costs little more on a terminal than in a pipe.  The
// presentation maps the image onto the terminal as it is: on a terminal of
// 24 rows the image's top row is not shown and every other row moves up
// one; with NO_COLOR no colour or attribute sequence is written.  When the
// program is stopped (Ctrl-Z) the terminal is left usable, and when it goes
// on or the window changes size the whole screen is drawn again; a window
// too small for the screen gets no more of it.
//
// When standard output cannot show the screen (plain mode), the screen
// operations do nothing; only the messages are written.
#pragma once

#include <chrono>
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
  bool operator==(const Cell&) const = default;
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

// What the terminal is: its rows (24, or 25 and more) and whether colours
// may be written.
struct TerminalShape {
  int rows = 25;
  bool colours = true;
};

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  using Sink = std::function<void(std::string_view)>;

  // `screen`: whether the screen reaches the terminal.  `out` and `err`
  // receive the bytes for standard output and standard error.
  Console(bool screen, Glyphs glyphs, Sink out, Sink err,
          TerminalShape shape = {});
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
  // Blanks a whole row in the current colour; the cursor stays.
  void blank_row(int row);

  // Writes text at the cursor in the current colour; a line feed moves to
  // column 1 of the next row and scrolls on row 25.  A bell rings and takes
  // no cell.  Text that came from outside must pass through `visible`.
  void write(std::string_view text);
  void write_at(int row, int col, std::string_view text);

  // Messages, written in both modes.  On the screen they go through the
  // image at the cursor and are presented at once; in plain mode, without
  // the screen, `error` goes to standard error and `print` to standard
  // output, each ended by a line feed.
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

  // Presents the image on the terminal now.
  void flush();
  // Presents it when the last presentation is long enough ago.
  void refresh();
  // Leaves the terminal usable: colours reset, cursor shown, scrolling
  // region restored, the cursor below the image.  Called once at the end.
  void restore_terminal();

 private:
  void present();
  void answer_signals();
  void leave_screen();
  void emit(std::string_view bytes) { pending_.append(bytes); }
  void emit_glyph(unsigned char c);
  void emit_move(int row, int col);
  void emit_attribute(const Attribute& a);
  void render_row(int row);
  void scroll_terminal();
  void redraw();
  bool looks_alike(const Cell& a, const Cell& b) const;
  int terminal_row(int row) const { return row - hidden_rows_; }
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
  bool colours_;
  int hidden_rows_;  // image rows above the terminal's first row

  Cell image_[kRows][kCols];
  int row_ = 1, col_ = 1;
  Attribute attr_;
  bool cursor_shown_ = true;

  // The presentation: what the terminal shows, and what is still to do.
  bool screen_started_ = false;
  bool clear_pending_ = false;
  bool bell_pending_ = false;
  int scrolls_pending_ = 0;
  Cell shown_[kRows][kCols];
  int pen_row_ = 0, pen_col_ = 0;  // 0: not known
  Attribute pen_attr_;
  bool pen_attr_known_ = false;
  bool pen_cursor_shown_ = true;
  std::string pending_;
  std::chrono::steady_clock::time_point last_presented_;
};

// Whether standard output is a terminal that can show the screen: a tty,
// TERM set and not "dumb", a window of at least 80x24; `shape` receives its
// rows and whether NO_COLOR asks for no colours.
bool stdout_can_show_screen(TerminalShape& shape);
// Unicode line drawing when the locale's character set is UTF-8.
Glyphs glyphs_for_locale();

// Installs the handlers of Ctrl-Z and of a changed window size, which the
// console answers when it next presents the screen.
void install_screen_signal_handlers();

// For an interrupt handler only: writes, with async-signal-safe calls, what
// `restore_terminal` writes, if a screen has been drawn, and `line` below
// it.
void restore_terminal_after_signal(const char* line);

}  // namespace kv
