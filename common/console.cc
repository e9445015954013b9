#include "common/console.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "common/cp437.h"
#include "common/text.h"

namespace kv {

namespace {

// PC colour order to the ANSI colour digit: blue is 4 there, red is 1.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal shows a few dozen frames a second at most; presenting more
// often only costs time.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);

// What the signal handlers need, kept up to date by the console that draws
// the screen: whether one is drawn, the terminal row below which the
// shell's prompt may go, and whether colour sequences may be written.
volatile std::sig_atomic_t g_screen_started = 0;
volatile std::sig_atomic_t g_last_row = 25;
volatile std::sig_atomic_t g_colours = 1;
// Set by the handlers, answered by the console when it next presents.
volatile std::sig_atomic_t g_redraw_wanted = 0;
volatile std::sig_atomic_t g_size_changed = 0;

int clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// Appends a small positive number without any library call, so that the
// signal handlers can use it too.
char* put_number(char* at, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  while (n > 0) *at++ = digits[--n];
  return at;
}

char* put_text(char* at, const char* text) {
  while (*text) *at++ = *text++;
  return at;
}

// Colours reset, cursor shown, whole-window scrolling again, the cursor on
// the terminal's last row of the image, and a fresh line for the prompt.
// The CAN byte first ends an escape sequence that may have been cut off.
std::size_t restore_sequence(char* buffer, int last_row, bool colours) {
  char* at = buffer;
  *at++ = '\x18';
  if (colours) at = put_text(at, "\x1b[0m");
  at = put_text(at, "\x1b[?25h\x1b[r\x1b[");
  at = put_number(at, last_row);
  at = put_text(at, ";1H\r\n");
  return static_cast<std::size_t>(at - buffer);
}

void write_now(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Ctrl-Z: the shell gets a usable terminal while the program is stopped,
// and the screen is drawn again when it goes on.
extern "C" void on_stop(int) {
  if (g_screen_started) {
    char buffer[64];
    write_now({buffer, restore_sequence(buffer, g_last_row, g_colours)});
  }
  // The stop itself is the default action, taken at once: the signal is
  // blocked while its handler runs.
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  // Here the program goes on again.
  install_screen_signal_handlers();
  g_redraw_wanted = 1;
}

extern "C" void on_window_change(int) { g_size_changed = 1; }

}  // namespace

void install_screen_signal_handlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_stop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = on_window_change;
  sigaction(SIGWINCH, &action, nullptr);
}

void restore_terminal_after_signal(const char* line) {
  if (!g_screen_started) return;
  char buffer[160];
  std::size_t size = restore_sequence(buffer, g_last_row, g_colours);
  char* at = buffer + size;
  if (std::strlen(line) < 80) at = put_text(put_text(at, line), "\r\n");
  write_now({buffer, static_cast<std::size_t>(at - buffer)});
}

Console::Console(bool screen, Glyphs glyphs, Sink out, Sink err,
                 TerminalShape shape)
    : screen_(screen),
      glyphs_(glyphs),
      out_(std::move(out)),
      err_(std::move(err)),
      colours_(shape.colours),
      hidden_rows_(shape.rows < kRows ? kRows - shape.rows : 0) {}

Console::~Console() { flush(); }

void Console::emit_glyph(unsigned char c) {
  if (glyphs_ == Glyphs::kUnicode)
    emit(cp437_to_utf8(c));
  else
    emit(std::string(1, cp437_to_ascii(c)));
}

void Console::emit_move(int row, int col) {
  if (row == pen_row_ && col == pen_col_) return;
  emit(format("\x1b[%d;%dH", terminal_row(row), col));
  pen_row_ = row;
  pen_col_ = col;
}

void Console::emit_attribute(const Attribute& a) {
  if (!colours_ || (pen_attr_known_ && a == pen_attr_)) return;
  emit(format("\x1b[0%s%s;%d;%dm", a.bold ? ";1" : "", a.blink ? ";5" : "",
              30 + kAnsiOfPc[a.fg & 7], 40 + kAnsiOfPc[a.bg & 7]));
  pen_attr_ = a;
  pen_attr_known_ = true;
}

// Cells the eye cannot tell apart need not be written again: blanks differ
// only in their background, and without colours only characters count.
bool Console::looks_alike(const Cell& a, const Cell& b) const {
  if (a.ch != b.ch) return false;
  if (!colours_) return true;
  if (a.ch == ' ') return a.attr.bg == b.attr.bg;
  return a.attr == b.attr;
}

// A few cells that did not change between two that did are written again:
// that costs less than a cursor move, and keeps the words of a text
// together in what the terminal receives.
constexpr int kLongestRewrite = 8;

void Console::render_row(int row) {
  Cell* shown = shown_[row - 1];
  const Cell* wanted = image_[row - 1];
  for (int col = 1; col <= kCols; ++col) {
    if (looks_alike(shown[col - 1], wanted[col - 1])) continue;
    if (pen_row_ == row && pen_col_ > 0 && pen_col_ < col &&
        col - pen_col_ <= kLongestRewrite) {
      for (int between = pen_col_; between < col; ++between) {
        emit_attribute(wanted[between - 1].attr);
        emit_glyph(wanted[between - 1].ch);
        shown[between - 1] = wanted[between - 1];
      }
      pen_col_ = col;
    }
    emit_move(row, col);
    emit_attribute(wanted[col - 1].attr);
    emit_glyph(wanted[col - 1].ch);
    shown[col - 1] = wanted[col - 1];
    // The terminal's cursor waits in the last column; where it goes next
    // differs between terminals.
    pen_col_ = col < kCols ? col + 1 : 0;
    if (pen_col_ == 0) pen_row_ = 0;
  }
}

// The image scrolled: the terminal scrolls its rows the same way, which
// keeps the lines that left the top in its scrollback.
void Console::scroll_terminal() {
  emit_attribute(Attribute{});
  emit(format("\x1b[%d;1H", terminal_row(kRows)));
  for (; scrolls_pending_ > 0; --scrolls_pending_) {
    emit("\n");
    for (int r = 0; r + 1 < kRows; ++r)
      for (int c = 0; c < kCols; ++c) shown_[r][c] = shown_[r + 1][c];
    for (Cell& cell : shown_[kRows - 1]) cell = Cell{' ', Attribute{}};
  }
  pen_row_ = kRows;
  pen_col_ = 1;
}

void Console::redraw() {
  emit(format("\x1b[1;%dr", kRows - hidden_rows_));
  emit_attribute(Attribute{});
  emit("\x1b[2J");
  for (auto& row : shown_)
    for (Cell& cell : row) cell = Cell{' ', Attribute{}};
  pen_row_ = pen_col_ = 0;
  scrolls_pending_ = 0;
}

// A window that became too small gets no more of the screen: the cursor
// goes below what was drawn, and the messages from here on are plain.
void Console::leave_screen() {
  char buffer[64];
  emit({buffer, restore_sequence(buffer, kRows - hidden_rows_, colours_)});
  out_(pending_);
  pending_.clear();
  screen_ = false;
  screen_started_ = false;
  g_screen_started = 0;
}

void Console::answer_signals() {
  if (g_size_changed) {
    g_size_changed = 0;
    struct winsize size;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
      if (size.ws_col < kCols || size.ws_row < kRows - 1) {
        leave_screen();
        return;
      }
      hidden_rows_ = size.ws_row < kRows ? kRows - size.ws_row : 0;
      g_last_row = kRows - hidden_rows_;
    }
    g_redraw_wanted = 1;
  }
  if (g_redraw_wanted) {
    g_redraw_wanted = 0;
    redraw();
  }
}

void Console::present() {
  if (!screen_ || !screen_started_) return;
  answer_signals();
  if (!screen_) return;
  if (clear_pending_) {
    clear_pending_ = false;
    redraw();
  }
  if (scrolls_pending_ > 0) scroll_terminal();
  for (int row = 1 + hidden_rows_; row <= kRows; ++row) render_row(row);
  if (bell_pending_) emit("\a");
  bell_pending_ = false;
  if (cursor_shown_ && row_ > hidden_rows_) emit_move(row_, col_);
  if (cursor_shown_ != pen_cursor_shown_)
    emit(cursor_shown_ ? "\x1b[?25h" : "\x1b[?25l");
  pen_cursor_shown_ = cursor_shown_;
  last_presented_ = std::chrono::steady_clock::now();
}

void Console::clear_screen() {
  if (!screen_) return;
  if (!screen_started_) {
    screen_started_ = true;
    g_screen_started = 1;
    g_last_row = kRows - hidden_rows_;
    g_colours = colours_;
  }
  for (auto& row : image_)
    for (Cell& cell : row) cell = Cell{' ', attr_};
  clear_pending_ = true;
  scrolls_pending_ = 0;
  row_ = col_ = 1;
}

void Console::set_colour(int code, int background, int /*border*/) {
  // The border has no counterpart on a terminal.  An attribute that the
  // code leaves off is switched off; a code that is both bold and blinking
  // adds to the attributes already on, as the colour codes' table has it.
  const bool bold = (code & 8) != 0;
  const bool blink = (code & 16) != 0;
  if (!blink || !bold) attr_ = Attribute{};
  attr_.blink = attr_.blink || blink;
  attr_.bold = attr_.bold || bold;
  attr_.fg = static_cast<std::uint8_t>(code & 7);
  attr_.bg = static_cast<std::uint8_t>(background & 7);
}

void Console::move_cursor(int row, int col) {
  row_ = clamp(row, 1, kRows);
  col_ = clamp(col, 1, kCols);
}

unsigned char Console::read_char(int row, int col) const {
  return cell(row, col).ch;
}

const Cell& Console::cell(int row, int col) const {
  return image_[clamp(row, 1, kRows) - 1][clamp(col, 1, kCols) - 1];
}

void Console::hide_cursor() { cursor_shown_ = false; }

void Console::show_cursor() { cursor_shown_ = true; }

void Console::scroll_up() {
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c < kCols; ++c) image_[r][c] = image_[r + 1][c];
  for (Cell& cell : image_[kRows - 1]) cell = Cell{' ', attr_};
  ++scrolls_pending_;
}

void Console::line_feed() {
  col_ = 1;
  if (row_ == kRows)
    scroll_up();
  else
    ++row_;
}

void Console::put_char(unsigned char c) {
  image_[row_ - 1][col_ - 1] = Cell{c, attr_};
  if (++col_ > kCols) line_feed();  // the cursor wraps as on the PC screen
}

void Console::write(std::string_view text) {
  if (!screen_) return;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\a':
        bell_pending_ = true;
        break;
      case '\n':
        line_feed();
        break;
      case '\r':
        col_ = 1;
        break;
      default:
        put_char(c);
    }
  }
}

void Console::write_at(int row, int col, std::string_view text) {
  move_cursor(row, col);
  write(text);
}

void Console::blank_window(int top, int left, int bottom, int right,
                           const Attribute& a) {
  if (!screen_) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) image_[r - 1][c - 1] = Cell{' ', a};
}

void Console::draw_box(int top, int left, int bottom, int right) {
  if (!screen_) return;
  const int saved_row = row_, saved_col = col_;
  const auto put = [&](int row, int col, unsigned char c, int count = 1) {
    write_at(
        row, col,
        std::string(static_cast<std::size_t>(count), static_cast<char>(c)));
  };
  put(top, left, kBoxTopLeft);
  put(bottom, right, kBoxBottomRight);
  put(top, right, kBoxTopRight);
  put(bottom, left, kBoxBottomLeft);
  put(top, left + 1, kBoxHorizontal, right - left - 1);
  put(bottom, left + 1, kBoxHorizontal, right - left - 1);
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, kBoxVertical);
    put(r, right, kBoxVertical);
  }
  // Drawing a box leaves the cursor shown and where it was.
  show_cursor();
  move_cursor(saved_row, saved_col);
}

void Console::clear_box_interior(int top, int left, int bottom, int right) {
  blank_window(top + 1, left + 1, bottom - 1, right - 1,
               Attribute{0, 0, false, false});
}

void Console::fill_box_interior(int top, int left, int bottom, int right,
                                int background) {
  blank_window(
      top + 1, left + 1, bottom - 1, right - 1,
      Attribute{0, static_cast<std::uint8_t>(background & 7), false, false});
}

void Console::blank_row(int row) { blank_window(row, 1, row, kCols, attr_); }

void Console::plain_message(const Sink& sink, bool to_terminal,
                            std::string_view text) {
  std::string line;
  for (char c : text)
    if (c != '\a' || to_terminal) line += c;
  if (line.empty() || line.back() != '\n') line += '\n';
  sink(line);
}

// Before the screen is drawn, a message is written where the cursor stands
// and ends with a line end, so that the shell's prompt starts a line; on
// the screen it is presented at once.
void Console::screen_message(std::string_view text) {
  if (!screen_started_) {
    std::string line;
    for (char c : text) {
      if (c == '\n') line += '\r';
      line += c;
    }
    if (line.empty() || line.back() != '\n') line += "\r\n";
    out_(line);
    return;
  }
  write(text);
  flush();
}

void Console::print(std::string_view text) {
  if (screen_)
    screen_message(text);
  else
    plain_message(out_, out_is_terminal_, text);
}

void Console::error(std::string_view text) {
  if (screen_) {
    screen_message(text);
  } else {
    flush();
    plain_message(err_, err_is_terminal_, text);
  }
}

void Console::send_messages_to_standard_error() {
  screen_ = false;
  pending_.clear();
  out_ = err_;
  out_is_terminal_ = err_is_terminal_;
}

void Console::flush() {
  present();
  if (pending_.empty()) return;
  out_(pending_);
  pending_.clear();
}

void Console::refresh() {
  if (!screen_ || !screen_started_) return;
  if (!g_redraw_wanted && !g_size_changed &&
      std::chrono::steady_clock::now() - last_presented_ < kFrameInterval)
    return;
  flush();
}

void Console::restore_terminal() {
  if (!screen_started_) return;
  flush();
  char buffer[64];
  emit({buffer, restore_sequence(buffer, kRows - hidden_rows_, colours_)});
  out_(pending_);
  pending_.clear();
  screen_started_ = false;
  g_screen_started = 0;
}

bool stdout_can_show_screen(TerminalShape& shape) {
  if (!::isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
    return false;
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  if (size.ws_row < Console::kRows - 1 || size.ws_col < Console::kCols)
    return false;
  shape.rows = size.ws_row;
  const char* no_color = std::getenv("NO_COLOR");
  shape.colours = no_color == nullptr || *no_color == '\0';
  return true;
}

Glyphs glyphs_for_locale() {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  Glyphs glyphs = Glyphs::kAscii;
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
    glyphs = Glyphs::kUnicode;
  std::setlocale(LC_CTYPE, saved.c_str());
  return glyphs;
}

}  // namespace kv
