/*
 * Composes the progress text in `text`, which depends on its arguments alone; `show` puts a
 * carriage return before it and an erase-to-end-of-line escape behind it and hands the sink one
 * string. `shown_` and `drawn_` decide whether a call draws, and `clear` resets `shown_` so that
 * the next `show` skips the interval test. The two free functions ask standard output for its
 * width and whether it takes such escapes.
 */
#include "common/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/status_screen.h"
#include "common/text.h"

namespace kv {

namespace {

// As often as the status screen is presented.
constexpr auto kRedrawInterval = std::chrono::milliseconds(33);

}  // namespace

ProgressLine::ProgressLine(Sink out, std::string program, std::size_t files,
                           std::size_t columns)
    : out_(std::move(out)),
      program_(std::move(program)),
      files_(files),
      columns_(columns) {}

std::string ProgressLine::text(std::string_view program, std::size_t done,
                               std::size_t files, std::string_view in_hand,
                               std::size_t columns) {
  std::string line = std::string(program) + ": " + std::to_string(done) +
                     " OF " + std::to_string(files) + " FILES DONE";
  // With 40 columns the room is 39: a count of 27 bytes and the 3 of " - " leave 9 for the name.
  // Zero columns give no room, where the unsigned subtraction would wrap.
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  if (!in_hand.empty() && line.size() + 3 < room)
    line +=
        " - " + fitted(visible_on_one_line(in_hand), room - line.size() - 3);
  if (line.size() > room) line.resize(room);
  return line;
}

void ProgressLine::show(std::size_t done, std::string_view in_hand) {
  const auto now = std::chrono::steady_clock::now();
  // A call inside the interval is dropped, not postponed: the line keeps the older count until a
  // later call draws.
  if (shown_ && now - drawn_ < kRedrawInterval) return;
  out_("\r" + text(program_, done, files_, in_hand, columns_) + "\x1b[K");
  shown_ = true;
  drawn_ = now;
}

void ProgressLine::clear() {
  if (!shown_) return;
  out_("\r\x1b[K");
  shown_ = false;
}

std::size_t terminal_columns() {
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
    return 80;
  return size.ws_col;
}

bool stdout_takes_progress_line() {
  if (!::isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace kv
