/*
 * Runs the trim pass on files in a scratch directory and checks what it leaves behind: the
 * output's bytes and permissions, its temporary files, the screen, the error text and the exit
 * code. A typical test puts a file, calls run_pass with a Screen's console, then reads the results
 * back through got, leftovers and the screen's cells. The write failure and the interrupt run in
 * child processes, because a file size limit or a fatal signal would otherwise hit the test runner
 * itself.
 */
#include "plain/trim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/console.h"
#include "common/program.h"
#include "tests/support/process.h"

namespace kv::plain {
namespace {

namespace fs = std::filesystem;

struct Scratch : test::ScratchDir {
  // The base class is constructed before this member, so path() can already be called here.
  fs::path dir{path()};
  std::string at(const std::string& name) const { return file(name); }
  // The temporary files of the pass still in the directory.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // Matching the prefix also catches the suffixed names, such as $$kvplan.$$$.1.
      if (name.starts_with("$$kvplan")) names.push_back(name);
    }
    return names;
  }
};

// The unnamed stream is closed at the end of the statement, so the bytes are in the file before
// the pass opens it. Binary mode keeps \r\n and \x1a as given.
void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string got(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// A console whose terminal bytes and error output are kept.
struct Screen {
  // Declared before the console, so they are destroyed after it: its callbacks append to them. The
  // callbacks hold `this`, so a Screen must stay where it was constructed.
  std::string out, err;
  Console console;
  explicit Screen(bool on_screen)
      : console(on_screen, Glyphs::kAscii,
                [this](std::string_view b) { out.append(b); },
                [this](std::string_view b) { err.append(b); }) {}

  // Reads `length` cells of one row: text(4, 32, 16) covers columns 32 to 47.
  std::string text(int row, int col, int length) const {
    std::string text;
    for (int c = col; c < col + length; ++c)
      text += static_cast<char>(console.read_char(row, c));
    return text;
  }
  Attribute colour(int row, int col) const {
    return console.cell(row, col).attr;
  }
};

// Runs the pass and gives its exit code: 0 when it returns.
int run_pass(Console& console, const std::string& path,
             const std::string& name) {
  // The pass reports a failure by throwing ExitRequest; caught here, it becomes a code the test
  // can compare, and the checks after it still run.
  try {
    run_trim_pass(console, path, name);
  } catch (const ExitRequest& request) {
    return request.code;
  }
  return 0;
}

constexpr char kBell = 7;

struct FileCase {
  const char* what;
  std::string before;
  std::string after;
};

// Expected line ends are \r\n even where the input had \n alone, and the output ends in \x1a even
// if the input had none. In "\x1a 20 B" the blank also ends the hex escape; a digit directly
// behind \x1a would be read as part of it.
const FileCase kFileCases[] = {
    {"comment lines give their numbers away",
     "100 REM start\r\n PRINT  X , Y\r\n110 GOTO 100\r\n\x1a",
     "100 PRINT X,Y\r\n110 GOTO 100\r\n\x1a"},
    {"line feeds alone are read too", "10 A = 1\n20 END\n",
     "10 A=1\r\n20 END\r\n\x1a"},
    {"nothing after the end marker is read", "10 A = 1\r\n\x1a 20 B\r\n",
     "10 A=1\r\n\x1a"},
    {"an empty output stays empty", "\x1a", "\x1a"},
    {"a last line without line end", "10 PRINT  X  \x1a", "10 PRINT X\x1a"},
    {"a line longer than any buffer is one record",
     "10 PRINT " + std::string(5000, 'A') + "  ;  B\r\n\x1a",
     "10 PRINT " + std::string(5000, 'A') + ";B\r\n\x1a"},
};

TEST(TrimPass, RewritesTheOutputFile) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    put(s.at("OUT.BAS"), c.before);
    Screen screen(false);
    EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS"), 0);
    EXPECT_EQ(got(s.at("OUT.BAS")), c.after);
    EXPECT_TRUE(s.leftovers().empty());
    EXPECT_EQ(screen.err, "");
  }
}

// A new file commonly gets 0644, so 0640 shows whether the output's own mode was carried over.
TEST(TrimPass, KeepsTheOutputsPermissions) {
  Scratch s;
  put(s.at("OUT.BAS"), "10 X = 1\r\n\x1a");
  ::chmod(s.at("OUT.BAS").c_str(), 0640);
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS"), 0);
  struct stat st;
  ASSERT_EQ(::stat(s.at("OUT.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(TrimPass, WritesThroughALinkAndKeepsTheLink) {
  Scratch s;
  fs::create_directory(s.dir / "real");
  put(s.at("real/OUT.BAS"), "10 X = 1\r\n\x1a");
  fs::create_symlink(s.at("real/OUT.BAS"), s.at("LINK.BAS"));
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, s.at("LINK.BAS"), "LINK.BAS"), 0);
  EXPECT_TRUE(fs::is_symlink(s.at("LINK.BAS")));
  EXPECT_EQ(got(s.at("real/OUT.BAS")), "10 X=1\r\n\x1a");
  EXPECT_TRUE(s.leftovers().empty());
  // leftovers() looks only in the scratch directory itself, so the link's target directory is
  // searched separately for a stray temporary file.
  for (const auto& entry : fs::directory_iterator(s.dir / "real"))
    EXPECT_EQ(entry.path().filename(), "OUT.BAS");
}

TEST(TrimPass, LeavesTakenTemporaryNamesAlone) {
  Scratch s;
  put(s.at("OUT.BAS"), "10 X = 1\r\n\x1a");
  put(s.at("$$kvplan.$$$"), "someone's file");
  put(s.at("victim"), "precious");
  // The second name the pass would try is a link: opening it for writing would destroy the
  // contents of `victim`.
  fs::create_symlink(s.at("victim"), s.at("$$kvplan.$$$.1"));
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS"), 0);
  EXPECT_EQ(got(s.at("OUT.BAS")), "10 X=1\r\n\x1a");
  EXPECT_EQ(got(s.at("$$kvplan.$$$")), "someone's file");
  EXPECT_TRUE(fs::is_symlink(s.at("$$kvplan.$$$.1")));
  EXPECT_EQ(got(s.at("victim")), "precious");
  // The suffixed name the pass used is gone again.
  EXPECT_EQ(s.leftovers().size(), 2u);
}

TEST(TrimPass, DrawsItsBoxesAndCounter) {
  Scratch s;
  put(s.at("OUT.BAS"),
      "100 REM start\r\n PRINT X\r\n\r\n110 GOTO 100\r\n\x1a");
  Screen screen(true);
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS"), 0);
  const Attribute light_green{2, 0, true, false}, bright_white{7, 0, true, false},
      yellow{6, 0, true, false};

  // The outer box over the sign-on block, filled brown.
  EXPECT_EQ(screen.console.read_char(1, 1), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(16, 80), kBoxBottomRight);
  EXPECT_EQ(screen.colour(1, 1), light_green);
  EXPECT_EQ(screen.colour(2, 2).bg, 6);
  EXPECT_EQ(screen.colour(15, 79).bg, 6);

  EXPECT_EQ(screen.console.read_char(3, 30), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(5, 49), kBoxBottomRight);
  EXPECT_EQ(screen.text(4, 32, 16), "PASS THREE: TRIM");
  EXPECT_EQ(screen.colour(4, 32), bright_white);
  // Column 44 is the T of TRIM: "PASS THREE: " fills the 12 columns from 32 to 43.
  EXPECT_EQ(screen.colour(4, 44), yellow);
  EXPECT_EQ(screen.colour(4, 31).bg, 0);  // the box interior is cleared

  EXPECT_EQ(screen.console.read_char(8, 23), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(10, 56), kBoxBottomRight);
  // The label fills columns 25 to 50, so the counter starts at column 51.
  EXPECT_EQ(screen.text(9, 25, 26), "PROCESSING RECORD NUMBER: ");
  EXPECT_EQ(screen.colour(9, 25), bright_white);
  // The merged follower and the empty record are not counted.
  EXPECT_EQ(screen.text(9, 51, 2), "2 ");
  EXPECT_EQ(screen.colour(9, 51), yellow);

  EXPECT_EQ(screen.console.read_char(12, 33), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(14, 46), kBoxBottomRight);
  EXPECT_EQ(screen.colour(12, 33), light_green);
  EXPECT_EQ(screen.text(13, 35, 10), "FINALIZING");
  EXPECT_EQ(screen.colour(13, 35), bright_white);

  // Rows below the sign-on block belong to the driver.
  EXPECT_EQ(screen.text(17, 1, 80), std::string(80, ' '));
  // The attribute is compared as well, since a coloured blank would still read as a blank.
  EXPECT_EQ(screen.console.cell(25, 1).attr, Attribute{});
  EXPECT_TRUE(screen.console.cursor_shown());
}

TEST(TrimPass, AMissingOutputCannotBeOpened) {
  Scratch s;
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, s.at("gone.bas"), "GONE.BAS"), 1);
  // The message shows the name given as the third argument, GONE.BAS, and not the path that was
  // opened.
  EXPECT_EQ(screen.err,
            std::string("\n") + kBell + "ERROR - CAN'T OPEN GONE.BAS FOR PASS 3\n");
  EXPECT_TRUE(s.leftovers().empty());
}

TEST(TrimPass, FailuresEndOnTheBottomRow) {
  Scratch s;
  Screen screen(true);
  EXPECT_EQ(run_pass(screen.console, s.at("gone.bas"), "GONE.BAS"), 1);
  // The message's own line end scrolls it onto row 25.
  EXPECT_EQ(screen.text(25, 1, 38), "ERROR - CAN'T OPEN GONE.BAS FOR PASS 3");
  EXPECT_EQ(screen.colour(25, 1), (Attribute{2, 0, false, false}));
  EXPECT_TRUE(screen.console.cursor_shown());
}

TEST(TrimPass, NoFreeTemporaryNameLeavesTheOutput) {
  Scratch s;
  const std::string pass_two = "100 REM x\r\nY = 2\r\n\x1a";
  put(s.at("OUT.BAS"), pass_two);
  put(s.at("$$kvplan.$$$"), "");
  // With the plain name this takes 1000 names, the same 1000 that must still be there after the
  // refusal.
  for (int n = 1; n <= 999; ++n)
    put(s.at("$$kvplan.$$$." + std::to_string(n)), "");
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS"), 1);
  EXPECT_EQ(screen.err, std::string("\n") + kBell +
                            "ERROR - CAN'T OPEN TEMPORARY FILE FOR PASS 3\n");
  EXPECT_EQ(got(s.at("OUT.BAS")), pass_two);
  EXPECT_EQ(s.leftovers().size(), 1000u);
}

// A write that fails (here: past a file size limit) ends the run with the
// temporary file's name; the output still holds what pass 2 wrote, and the
// temporary file is gone.  Runs in a child process for the limit's sake.
void trim_under_size_limit(const std::string& path) {
  const rlimit limit{200, 200};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the pass can report.
  std::signal(SIGXFSZ, SIG_IGN);
  Console console(false, Glyphs::kAscii, [](std::string_view) {},
                  [](std::string_view b) {
                    // Goes straight to standard error, where the death test looks for the message.
                    std::ignore = ::write(2, b.data(), b.size());
                  });
  // run_pass has returned by now, so the pass has already unwound; _Exit then leaves without
  // running exit handlers.
  std::_Exit(run_pass(console, path, "OUT.BAS"));
}

TEST(TrimPassDeathTest, AFailedWriteLeavesTheOutputComplete) {
  // This style starts the test binary anew for the child instead of continuing from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Size {
    const char* what;
    int records;
  };
  // Twenty trimmed records of 19 bytes and the end marker make 381 bytes, past the limit of 200
  // but little enough to be buffered until the end. 20000 records make over 400,000 bytes, so
  // writing fails while records are still being read.
  for (const Size size : {Size{"at the end", 20}, Size{"on the way", 20000}}) {
    SCOPED_TRACE(size.what);
    Scratch s;
    std::string pass_two;
    for (int n = 0; n < size.records; ++n)
      pass_two += std::to_string(10 + n) + " PRINT  \"LINE\" ;  N\r\n";
    pass_two += '\x1a';
    put(s.at("OUT.BAS"), pass_two);
    // The pattern has KVPLAN in capitals, although the file on disk is named in lower case.
    EXPECT_EXIT(trim_under_size_limit(s.at("OUT.BAS")),
                ::testing::ExitedWithCode(1), "ERROR - CAN'T WRITE .*KVPLAN");
    EXPECT_EQ(got(s.at("OUT.BAS")), pass_two);
    EXPECT_TRUE(s.leftovers().empty());
  }
}

// A device cannot be replaced by a rename (as root that would put a plain
// file where /dev/null was): the result is written into it instead.
TEST(TrimPass, WritesIntoADeviceInsteadOfReplacingIt) {
  Scratch s;
  const std::string device = s.at("NULL.BAS");
  // Making a device node needs privileges, so an ordinary user's run skips this test.
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device nodes here";
  Screen screen(false);
  EXPECT_EQ(run_pass(screen.console, device, "NULL.BAS"), 0);
  struct stat st;
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(s.leftovers().empty());
}

// Fits the pass to run_program; args[0] is the path that the test below hands over as argv[1].
int trim_driver(Console& console, std::vector<std::string>& args) {
  run_trim_pass(console, args[0], "OUT.BAS");
  return 0;
}

// The output here is a pipe whose writer never finishes, so the pass waits
// in its record loop, with its temporary file open, until interrupted.
TEST(TrimPass, AnInterruptRemovesTheTemporaryFile) {
  Scratch s;
  const std::string fifo = s.at("OUT.BAS");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    // This open blocks until the pass opens the pipe for reading. The descriptor then stays open
    // during the sleep, so the pass gets one record and no end of file.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const char record[] = "10 X = 1\r\n";
    if (::write(fd, record, sizeof record - 1) < 0) ::_exit(1);
    ::sleep(60);
    ::_exit(0);
  }
  const pid_t pass = ::fork();
  if (pass == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::string name = "kv-plain";
    char* argv[] = {name.data(), const_cast<char*>(fifo.c_str()), nullptr};
    ::_exit(run_program(2, argv, trim_driver));
  }
  // Waits up to 1000 times 10 ms, about ten seconds, for the temporary file; an interrupt sent
  // earlier would prove nothing about its removal.
  for (int tries = 0; tries < 1000 && s.leftovers().empty(); ++tries)
    ::usleep(10000);
  EXPECT_EQ(s.leftovers().size(), 1u);
  ::kill(pass, SIGINT);
  int status = 0;
  ::waitpid(pass, &status, 0);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  // The pass must die of SIGINT itself, not exit with a code, so that its parent can tell it was
  // interrupted. The directory is checked only after waitpid, when the process is gone.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(s.leftovers().empty());
}

}  // namespace
}  // namespace kv::plain
