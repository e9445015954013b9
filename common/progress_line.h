// The one-line display of a run over many files on a terminal, in place
// of the status screen: how many files are done of all, and the file in
// hand.  The line is drawn again in place (a carriage return, the text,
// the rest of the line cleared), at most a few dozen times a second, and
// taken away before each message, which then stands on a line of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

class ProgressLine {
 public:
  using Sink = std::function<void(std::string_view)>;

  // `program`: the name the program calls itself ("KV-PLAIN"); `columns`:
  // the terminal's width, which the line never reaches (a terminal that
  // wraps at its last column would move the line down).
  ProgressLine(Sink out, std::string program, std::size_t files,
               std::size_t columns);

  // Shows `done` of all files done and `in_hand` as the one in hand (empty:
  // none); drawn at once the first time and after `clear`, otherwise when
  // the last drawing is long enough ago.
  void show(std::size_t done, std::string_view in_hand);
  // Takes the line away, when one is shown.
  void clear();

  // The text of the line (without the escapes), fitted to `columns`.
  static std::string text(std::string_view program, std::size_t done,
                          std::size_t files, std::string_view in_hand,
                          std::size_t columns);

 private:
  Sink out_;
  std::string program_;
  std::size_t files_;
  std::size_t columns_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point drawn_;
};

// The width of the terminal on standard output; 80 when it does not say.
std::size_t terminal_columns();

// Whether standard output is a terminal that takes the line's escapes: a
// tty, with TERM set and not "dumb".
bool stdout_takes_progress_line();

}  // namespace kv
