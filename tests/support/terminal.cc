/*
 * Runs a program on a pseudo-terminal, collects the bytes it writes, and afterwards replays them
 * through a terminal emulator to get the page a user would see. Three processes take part: the
 * test, a session leader that stands in for a shell, and the program as that leader's foreground
 * job. The leader reports the job's pid through a pipe, read_all then drives the signal and the
 * steps while it reads, and the leader's exit status carries the job's result back. Rendering
 * starts only when the run is over, so steps act on raw output and never on the screen.
 */
#include "tests/support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "common/cp437.h"
#include "tests/support/deadline.h"

extern "C" {
#include <vterm.h>
}

namespace kv::test {

namespace {

// ANSI colour index back to the PC colour order.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// RGB colours and indexes above 15 give -1. Bold and the bright indexes mean the same here: ANSI 3
// in bold is 6 + 8 = 14, and so is ANSI 11 without bold.
int pc_colour(const VTermColor& c, bool bold) {
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
  const int idx = c.indexed.idx;
  return kPcOfAnsi[idx & 7] + ((bold || idx >= 8) ? 8 : 0);
}

TerminalCell convert(const VTermScreenCell& cell) {
  TerminalCell out;
  // An empty cell becomes a blank, so that text read across a row keeps its columns.
  out.text = cell.chars[0] == 0 ? " " : utf8_encode(cell.chars[0]);
  out.colour = pc_colour(cell.fg, cell.attrs.bold);
  out.background = VTERM_COLOR_IS_INDEXED(&cell.bg)
                       ? kPcOfAnsi[cell.bg.indexed.idx & 7]
                       : -1;
  out.blink = cell.attrs.blink;
  return out;
}

int set_property(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<TerminalRun*>(user)->cursor_visible = value->boolean;
  return 1;
}

// The emulator calls this as a row leaves the top of the screen. That happens while render feeds
// it the bytes, before the screen's own rows are added, so the page stays in the order drawn.
int push_line(int cols, const VTermScreenCell* cells, void* user) {
  auto* run = static_cast<TerminalRun*>(user);
  std::vector<TerminalCell> row;
  for (int c = 0; c < cols; ++c) row.push_back(convert(cells[c]));
  run->page.push_back(std::move(row));
  ++run->scrolled;
  return 1;
}

// Reads what the program writes for up to `ms` milliseconds; false once
// the terminal is closed.
bool read_for(int master, int ms, std::string& bytes) {
  struct pollfd p = {master, POLLIN, 0};
  // A timeout or an interrupted poll counts as still open; the caller has to limit the waiting.
  if (::poll(&p, 1, ms) <= 0) return true;
  char chunk[4096];
  const ssize_t got = ::read(master, chunk, sizeof chunk);
  if (got > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
  return got < 0 && errno == EINTR;
}

std::string read_all(const TerminalJob& job, const TerminalOptions& options,
                     std::vector<std::size_t>& marks) {
  std::string bytes;
  // An empty text would be found at once, so having none counts as already signalled.
  bool signalled = options.signal_when.empty();
  std::size_t step = 0;
  const Deadline deadline;
  for (;;) {
    if (!signalled && bytes.find(options.signal_when) != std::string::npos) {
      job.signal(options.signal);
      signalled = true;
    }
    // The search starts at the last mark, so output from before it cannot set off the next step:
    // with a mark at 120, a match at byte 100 is ignored.
    if (step < options.steps.size() &&
        bytes.find(options.steps[step].when,
                   marks.empty() ? 0 : marks.back()) != std::string::npos) {
      options.steps[step].act(job);
      // At most 20 reads, each waiting up to 10 ms, so a quiet program costs about 200 ms. What
      // arrives here falls before the mark.
      for (int i = 0; i < 20 && read_for(job.master, 10, bytes); ++i) {
      }
      marks.push_back(bytes.size());
      options.steps[step].then(job);
      ++step;
      continue;
    }
    if (deadline.remaining_ms() <= 0) {
      job.signal(SIGKILL);
      break;
    }
    struct pollfd p = {job.master, POLLIN, 0};
    // A program that stays silent until the deadline is killed, which also lets the later waitpid
    // return.
    if (::poll(&p, 1, deadline.remaining_ms()) <= 0) {
      job.signal(SIGKILL);
      break;
    }
    if (!read_for(job.master, 0, bytes)) break;  // EIO once the job is done
  }
  return bytes;
}

// The session's first process acts as a shell would: it starts the program
// as a job in a process group of its own in the foreground, so that Ctrl-Z
// can stop it, tells the runner the job's pid, and ends as the job ends.
[[noreturn]] void run_as_job(const std::string& program, char** argv,
                             int report) {
  // Both make the job the terminal's foreground, whichever comes first; a
  // process outside the foreground that does so must not be stopped for it.
  std::signal(SIGTTOU, SIG_IGN);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    // An ignored signal stays ignored across exec, so the default is put back before the program
    // starts.
    std::signal(SIGTTOU, SIG_DFL);
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  // Sent only after the job has its own group and the foreground, so the runner never signals a
  // job half set up.
  std::ignore = ::write(report, &job, sizeof job);
  ::close(report);
  int status = 0;
  // Without WUNTRACED this returns only when the job ends, so a job stopped by Ctrl-Z does not end
  // the session.
  while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

void TerminalJob::signal(int number) const { ::kill(pid, number); }

bool TerminalJob::wait_until_stopped() const {
  const Deadline deadline;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  while (deadline.remaining_ms() > 0) {
    // Zeroed and read one byte short, so that strrchr finds a terminated string.
    char buffer[512] = {};
    const int fd = ::open(stat.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    // The state follows the command's name in parentheses.
    const char* close = got > 0 ? std::strrchr(buffer, ')') : nullptr;
    // The name may hold parentheses itself, so the last one counts: in "42 (a) b) T 1" the state
    // is T.
    if (close != nullptr && close[1] == ' ' && close[2] == 'T') return true;
    ::usleep(5000);
  }
  return false;
}

void TerminalJob::resize(int rows, int cols) const {
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master, TIOCSWINSZ, &size);
  ::kill(pid, SIGWINCH);
}

std::string TerminalRun::text(int row, int col, int length) const {
  std::string t;
  // Cells outside the page have empty text, so the result can be shorter than `length`.
  for (int c = col; c < col + length; ++c) t += cell(row, c).text;
  return t;
}

std::string TerminalRun::row(int r) const {
  std::string t;
  if (r < 1 || r > static_cast<int>(page.size())) return t;
  for (const TerminalCell& c : page[r - 1]) t += c.text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

const TerminalCell& TerminalRun::cell(int row, int col) const {
  // Static, so that the reference returned for a place off the page stays valid.
  static const TerminalCell outside;
  if (row < 1 || row > static_cast<int>(page.size())) return outside;
  const auto& cells = page[row - 1];
  if (col < 1 || col > static_cast<int>(cells.size())) return outside;
  return cells[col - 1];
}

int TerminalRun::find_row(const std::string& needle) const {
  // Rows are compared without their trailing blanks, and the topmost match wins, scrolled-off rows
  // included.
  for (int r = 1; r <= static_cast<int>(page.size()); ++r)
    if (row(r).find(needle) != std::string::npos) return r;
  return 0;
}

TerminalRun run_in_terminal(const std::string& program,
                            const std::vector<std::string>& args,
                            const std::string& cwd,
                            const std::vector<std::string>& env, int rows,
                            int cols) {
  TerminalOptions options;
  options.env = env;
  options.rows = rows;
  options.cols = cols;
  return run_in_terminal(program, args, cwd, options);
}

TerminalRun run_in_terminal(const std::string& program,
                            const std::vector<std::string>& args,
                            const std::string& cwd,
                            const TerminalOptions& options) {
  const int rows = options.rows, cols = options.cols;
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into argv_strings, so they are taken only once it has stopped growing.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    ::close(report[0]);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    // putenv keeps the pointer it is given, hence the copy. Coming after the defaults, an entry
    // such as TERM=dumb replaces them.
    for (const std::string& e : options.env) ::putenv(::strdup(e.c_str()));
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    run_as_job(program, argv.data(), report[1]);
  }
  ::close(report[1]);
  pid_t job_pid = pid;
  // If the leader ends without reporting, as when chdir fails, the read meets the end of the pipe
  // and the leader's own pid is used. This needs the write end closed here first.
  if (::read(report[0], &job_pid, sizeof job_pid) != sizeof job_pid)
    job_pid = pid;
  ::close(report[0]);
  const TerminalJob job{job_pid, master};
  std::vector<std::size_t> marks;
  const std::string bytes = read_all(job, options, marks);
  ::close(master);
  // The leader is waited for, not the job, which is no child of this process. A job killed by
  // SIGINT arrives as exit code 130.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The replay uses the starting size, even if a step resized the terminal.
  TerminalRun run = render(bytes, rows, cols);
  run.marks = marks;
  run.exit_code =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

int failure_row(const TerminalRun& run, const std::string& message) {
  const int row = run.find_row(message);
  EXPECT_GE(row, 24) << run.bytes;
  if (row < 24) return 0;
  EXPECT_EQ(run.cell(row, 1).colour, 2);  // green
  EXPECT_EQ(run.find_row("NO ERRORS DETECTED"), 0);
  EXPECT_TRUE(run.cursor_visible);
  // Only what follows the last copy of the message counts, so a cursor shown or colours reset
  // earlier do not satisfy the checks.
  const std::string tail = run.bytes.substr(run.bytes.rfind(message));
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << tail;
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << tail;
  return row;
}

TerminalRun render(const std::string& bytes, int rows, int cols) {
  TerminalRun run;
  run.bytes = bytes;
  VTerm* vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // The emulator keeps a pointer to this table, so it must live until vterm_free.
  VTermScreenCallbacks callbacks = {};
  callbacks.sb_pushline = push_line;
  callbacks.settermprop = set_property;
  vterm_screen_set_callbacks(screen, &callbacks, &run);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, run.bytes.data(), run.bytes.size());
  // The screen's rows go behind the scrolled ones: after 3 scrolled rows, screen row 25 is page
  // row 28.
  for (int r = 0; r < rows; ++r) {
    std::vector<TerminalCell> row;
    for (int c = 0; c < cols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      row.push_back(convert(cell));
    }
    run.page.push_back(std::move(row));
  }
  vterm_free(vt);
  return run;
}

}  // namespace kv::test
