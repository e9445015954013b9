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

// What an interrupt handler needs to leave the terminal usable; kept up to
// date by the console that draws the screen.
volatile std::sig_atomic_t g_screen_started = 0;
volatile std::sig_atomic_t g_cursor_row = 1;
volatile std::sig_atomic_t g_cursor_col = 1;

int clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// Appends a small positive number without any library call, so that the
// interrupt handler can use it too.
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

// Colours reset, cursor shown, whole-window scrolling again, the cursor
// back where the screen had it, and a fresh line for the shell's prompt.
std::size_t restore_sequence(char* buffer, int row, int col) {
  char* at = buffer;
  const char* fixed = "\x18\x1b[0m\x1b[?25h\x1b[r\x1b[";
  for (const char* p = fixed; *p; ++p) *at++ = *p;
  at = put_number(at, row);
  *at++ = ';';
  at = put_number(at, col);
  *at++ = 'H';
  *at++ = '\r';
  *at++ = '\n';
  return static_cast<std::size_t>(at - buffer);
}

}  // namespace

void restore_terminal_after_signal() {
  if (!g_screen_started) return;
  char buffer[64];
  const std::size_t size = restore_sequence(buffer, g_cursor_row, g_cursor_col);
  ssize_t ignored = ::write(STDOUT_FILENO, buffer, size);
  (void)ignored;
}

Console::Console(bool screen, Glyphs glyphs, Sink out, Sink err)
    : screen_(screen),
      glyphs_(glyphs),
      out_(std::move(out)),
      err_(std::move(err)) {}

Console::~Console() { flush(); }

void Console::emit(std::string_view bytes) {
  if (screen_) pending_.append(bytes);
}

void Console::emit_glyph(unsigned char c) {
  if (glyphs_ == Glyphs::kUnicode)
    emit(cp437_to_utf8(c));
  else
    emit(std::string(1, cp437_to_ascii(c)));
}

void Console::emit_cursor_move() {
  emit(format("\x1b[%d;%dH", row_, col_));
  g_cursor_row = row_;
  g_cursor_col = col_;
}

void Console::emit_attribute(const Attribute& a) {
  emit(format("\x1b[0%s%s;%d;%dm", a.bold ? ";1" : "", a.blink ? ";5" : "",
              30 + kAnsiOfPc[a.fg & 7], 40 + kAnsiOfPc[a.bg & 7]));
}

void Console::clear_screen() {
  if (screen_ && !screen_started_) {
    // Scroll within the 25 rows of the screen, also in a taller window.
    emit("\x1b[1;25r");
    screen_started_ = true;
    g_screen_started = 1;
  }
  for (auto& row : image_)
    for (Cell& cell : row) cell = Cell{' ', attr_};
  emit("\x1b[2J");
  row_ = col_ = 1;
  emit("\x1b[H");
  g_cursor_row = 1;
  g_cursor_col = 1;
}

void Console::set_colour(int code, int background, int /*border*/) {
  // The border has no counterpart on a terminal.
  const bool bold = (code & 8) != 0;
  const bool blink = (code & 16) != 0;
  const int base = code & 7;
  const int back = background & 7;
  // Each attribute that the code leaves off gets a reset of its own: so a
  // plain colour writes the reset twice, and a code that is both bold and
  // blinking resets nothing and adds to the attributes already on, as the
  // colour codes' attribute table has it.
  if (!blink) emit("\x1b[0m");
  if (!bold) emit("\x1b[0m");
  if (!blink || !bold) attr_ = Attribute{};
  if (blink) emit("\x1b[5m");
  if (bold) emit("\x1b[1m");
  attr_.blink = attr_.blink || blink;
  attr_.bold = attr_.bold || bold;
  emit(format("\x1b[%d;%dm", 30 + kAnsiOfPc[base], 40 + kAnsiOfPc[back]));
  attr_.fg = static_cast<std::uint8_t>(base);
  attr_.bg = static_cast<std::uint8_t>(back);
}

void Console::move_cursor(int row, int col) {
  row_ = clamp(row, 1, kRows);
  col_ = clamp(col, 1, kCols);
  emit_cursor_move();
}

unsigned char Console::read_char(int row, int col) const {
  return cell(row, col).ch;
}

const Cell& Console::cell(int row, int col) const {
  return image_[clamp(row, 1, kRows) - 1][clamp(col, 1, kCols) - 1];
}

void Console::hide_cursor() {
  emit("\x1b[?25l");
  cursor_shown_ = false;
}

void Console::show_cursor() {
  emit("\x1b[?25h");
  cursor_shown_ = true;
}

void Console::scroll_up() {
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c < kCols; ++c) image_[r][c] = image_[r + 1][c];
  for (Cell& cell : image_[kRows - 1]) cell = Cell{' ', attr_};
}

void Console::line_feed() {
  col_ = 1;
  if (row_ == kRows)
    scroll_up();
  else
    ++row_;
  emit("\r\n");
  g_cursor_row = row_;
  g_cursor_col = col_;
}

void Console::put_char(unsigned char c) {
  image_[row_ - 1][col_ - 1] = Cell{c, attr_};
  emit_glyph(c);
  if (++col_ > kCols) line_feed();  // the cursor wraps as on the PC screen
}

void Console::write(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\a':
        emit("\a");
        break;
      case '\n':
        line_feed();
        break;
      case '\r':
        col_ = 1;
        emit("\r");
        break;
      default:
        put_char(c);
    }
  }
  g_cursor_row = row_;
  g_cursor_col = col_;
}

void Console::write_at(int row, int col, std::string_view text) {
  move_cursor(row, col);
  write(text);
}

void Console::blank_window(int top, int left, int bottom, int right,
                           const Attribute& a) {
  const int saved_row = row_, saved_col = col_;
  emit_attribute(a);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) image_[r - 1][c - 1] = Cell{' ', a};
    if (right >= left) {
      row_ = r;
      col_ = left;
      emit_cursor_move();
      emit(std::string(static_cast<std::size_t>(right - left + 1), ' '));
    }
  }
  emit_attribute(attr_);
  row_ = saved_row;
  col_ = saved_col;
  emit_cursor_move();
}

void Console::draw_box(int top, int left, int bottom, int right) {
  hide_cursor();
  const int saved_row = row_, saved_col = col_;
  const std::string top_left(1, static_cast<char>(kBoxTopLeft));
  write_at(top, left, top_left);
  write_at(bottom, right, std::string(1, static_cast<char>(kBoxBottomRight)));
  write_at(top, right, std::string(1, static_cast<char>(kBoxTopRight)));
  write_at(bottom, left, std::string(1, static_cast<char>(kBoxBottomLeft)));
  const std::string line(static_cast<std::size_t>(right - left - 1),
                         static_cast<char>(kBoxHorizontal));
  write_at(top, left + 1, line);
  write_at(bottom, left + 1, line);
  const std::string side(1, static_cast<char>(kBoxVertical));
  for (int r = top + 1; r < bottom; ++r) {
    write_at(r, left, side);
    write_at(r, right, side);
  }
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

void Console::plain_message(const Sink& sink, bool to_terminal,
                            std::string_view text) {
  std::string line;
  for (char c : text)
    if (c != '\a' || to_terminal) line += c;
  if (line.empty() || line.back() != '\n') line += '\n';
  sink(line);
}

// Before the screen is drawn, a message is written where the cursor stands
// and ends with a line end, so that the shell's prompt starts a line.
void Console::screen_message(std::string_view text) {
  write(text);
  if (!screen_started_ && (text.empty() || text.back() != '\n')) write("\n");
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
  if (pending_.empty()) return;
  out_(pending_);
  pending_.clear();
}

void Console::restore_terminal() {
  if (!screen_started_) return;
  char buffer[64];
  const std::size_t size = restore_sequence(buffer, row_, col_);
  emit(std::string_view(buffer, size));
  flush();
  screen_started_ = false;
  g_screen_started = 0;
}

bool stdout_can_show_screen() {
  if (!::isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
    return false;
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_row >= Console::kRows && size.ws_col >= Console::kCols;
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
