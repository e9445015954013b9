// Runs a program in a pseudo-terminal and reads its screen as a terminal
// emulator shows it, to check what the user sees: text, rows, columns and
// colours.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv::test {

// PC colour codes, as TerminalCell::colour gives them.
inline constexpr int kGreen = 2, kBrown = 6, kWhite = 7, kLightGreen = 10,
                     kLightCyan = 11, kYellow = 14;

struct TerminalCell {
  std::string text;  // the character, UTF-8; a blank for an empty cell
  int colour = -1;  // PC colour code: base colour, plus 8 when bold; -1 default
  int background = -1;
  bool blink = false;
};

struct TerminalRun {
  int exit_code = -1;
  bool cursor_visible = true;  // as the bytes leave the terminal
  std::string bytes;           // everything the program wrote to the terminal
  // The page: every row that scrolled off the top, then the 25 rows of the
  // screen as the run left it.  Row 1 of the page is row 1 of the screen as
  // it was drawn, as long as nothing else was on the terminal before.
  std::vector<std::vector<TerminalCell>> page;
  int scrolled = 0;  // rows that left the top of the screen
  // How many bytes the program had written at each step's mark.
  std::vector<std::size_t> marks;

  // Text of `length` cells of a page row from `col` (1-based).
  std::string text(int row, int col, int length) const;
  // The whole page row, trailing blanks removed.
  std::string row(int row) const;
  const TerminalCell& cell(int row, int col) const;
  // Page row whose text holds `needle`, or 0.
  int find_row(const std::string& needle) const;
};

// The program, as a step of the run sees it: the process to signal (it
// runs in a process group of its own, as a shell starts a job) and the
// terminal's master side.
struct TerminalJob {
  int pid;
  int master;
  // Sends `signal` to the program.
  void signal(int number) const;
  // Waits until the program is stopped (Ctrl-Z); false after the deadline.
  bool wait_until_stopped() const;
  // Gives the terminal a new size and tells the program, as a terminal
  // window does.
  void resize(int rows, int cols) const;
};

// Something done to the run when the program's output first holds `when`
// (after the previous step): `act`, then the output that follows for a
// moment is read and the run's bytes are marked (TerminalRun::marks), then
// `then`.
struct TerminalStep {
  std::string when;
  std::function<void(const TerminalJob&)> act;
  std::function<void(const TerminalJob&)> then = [](const TerminalJob&) {};
};

struct TerminalOptions {
  std::vector<std::string> env;  // NAME=VALUE entries added
  int rows = 25, cols = 80;
  // When the program's output first holds this text, `signal` is sent to it.
  std::string signal_when;
  int signal = 2;  // SIGINT
  std::vector<TerminalStep> steps;
};

TerminalRun run_in_terminal(const std::string& program,
                            const std::vector<std::string>& args,
                            const std::string& cwd,
                            const TerminalOptions& options);

// How every program ends a failed run on its screen: `message` on the
// bottom row (or below it, once its line ends have scrolled the screen), in
// green, with no closing line, and the terminal left usable behind it:
// cursor shown, colours reset.  Gives the message's page row; 0, with the
// test failed, when any of it is not so.
int failure_row(const TerminalRun& run, const std::string& message);

// What a terminal of `rows` x `cols` shows after `bytes`.
TerminalRun render(const std::string& bytes, int rows = 25, int cols = 80);

// Runs `program` with `args` in `cwd` on an 80x25 terminal (TERM=xterm,
// LANG=C.UTF-8 unless `env` says otherwise).
TerminalRun run_in_terminal(const std::string& program,
                            const std::vector<std::string>& args,
                            const std::string& cwd = ".",
                            const std::vector<std::string>& env = {},
                            int rows = 25, int cols = 80);

}  // namespace kv::test
