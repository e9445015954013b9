/*
 * Runs the trim pass on text given as string literals, with an output file in a scratch directory,
 * and compares the file's bytes, the console's cells and the exit code with what is expected. The
 * steps keep one order: Run, create_output, TrimPass, the text, finish, then commit, because the
 * pass reads the output's line end when it is built and the old file is replaced at the commit.
 * run_pass wraps these steps and turns an ExitRequest into a code. Tests that set the line end,
 * cut the text into single bytes or stop halfway build the objects themselves.
 */
#include "plain/trim_pass.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/console.h"
#include "common/driver.h"
#include "common/program.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace kv::plain {
namespace {

namespace fs = std::filesystem;

using test::file_bytes;
using test::write_bytes;

struct Scratch : test::ScratchDir {
  fs::path dir{path()};
  std::string at(const std::string& name) const { return file(name); }
};

// A console whose terminal bytes and error output are kept.
struct Screen {
  // These stand before `console` because its callbacks append to them: members are built in this
  // order and destroyed in reverse, so the strings outlive the console. The callbacks hold `this`,
  // so a Screen must stay where it was built.
  std::string out, err;
  Console console;
  explicit Screen(bool on_screen)
      : console(
            on_screen, Glyphs::kAscii,
            [this](std::string_view b) { out.append(b); },
            [this](std::string_view b) { err.append(b); }) {}

  // Reads the console's own picture of the screen, not the bytes in `out`. Rows and columns count
  // from 1.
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

const char* const kNoUsage[] = {""};
const ProgramText kProgram = {
    .name = "KV-PLAIN",
    .version = "3.00",
    .frame = {"K V - P L A I N", ""},
    .usage_title = "",
    .usage = kNoUsage,
    .messages = {.too_many_arguments = "",
                 .same_files = "",
                 .cant_open = "\n%cERROR - CAN'T OPEN %s",
                 .cant_read = "\n%cERROR - CAN'T READ %s",
                 .cant_write = "\n%cERROR - CAN'T WRITE %s",
                 .binary_source = "",
                 .protected_source = "",
                 .list_hint = ""},
    .temporary_name = "$$kvplan.$$$",
    .most_arguments = 3,
    .most_files = 2,
};

// Runs the pass on the text that pass 2 writes to the output `path` (shown
// as `name`), and gives its exit code: 0 when it returns.
// With `by_records`, the text goes in record by record, as pass 2 writes
// it, each with its line feed last.
int run_pass(Console& console, const std::string& path, const std::string& name,
             std::string_view pass_two, bool by_records = false) {
  try {
    kv::Run run(console, kProgram, {"IN.BAS", path});
    // Needs a name of its own, since TrimPass keeps a reference to it and a temporary would be
    // gone by the first write.
    const FileName name_shown{path, name};
    WholeFile output(kProgram.temporary_name);
    run.create_output(output, name_shown);
    // The 100 sets the width of the counter, three digits here; it does not limit how many records
    // may come.
    TrimPass pass(run, output, name_shown, 100);
    if (by_records) {
      for (std::size_t end = pass_two.find('\n'); !pass_two.empty();
           end = pass_two.find('\n')) {
        // Text after the last line feed goes in as a record without one, so write_record passes it
        // to write, which keeps it until finish.
        const std::size_t size =
            end == std::string_view::npos ? pass_two.size() : end + 1;
        pass.write_record(pass_two.substr(0, size));
        pass_two.remove_prefix(size);
      }
    } else {
      pass.write(pass_two);
    }
    pass.finish();
    // finish must have run by now, or a held comment line and an unended last line would be
    // missing from the file. A commit that fails takes the same way out as a failed write.
    if (!output.commit()) run.fail_to_write(name_shown, output.error());
  } catch (const ExitRequest& request) {
    // By the time this is reached, `output` has been destroyed without a commit.
    return request.code;
  }
  return 0;
}

constexpr char kBell = 7;

struct TextCase {
  const char* what;
  std::string pass_two;  // the text as pass 2 writes it
  std::string after;     // the output file's bytes
};

// In the first case `100 REM start` is held, ` PRINT  X , Y` is squeezed to `PRINT X,Y` and takes
// the 100, and `110 GOTO 100` keeps its own number. The expected bytes end in \x1a, which comes
// from the output and not from the trim.
const TextCase kTextCases[] = {
    {"comment lines give their numbers away",
     "100 REM start\n PRINT  X , Y\n110 GOTO 100\n",
     "100 PRINT X,Y\r\n110 GOTO 100\r\n\x1a"},
    {"records come in pieces", "  GOTO 10\n2 RETURN\n10 A = 1\n",
     "GOTO 10\r\n2 RETURN\r\n10 A=1\r\n\x1a"},
    {"no text leaves only the end marker", "", "\x1a"},
    {"a last line without line end", "10 PRINT  X  ", "10 PRINT X\x1a"},
    {"a lone carriage return stays", "10 A\rB = 1\n", "10 A\rB=1\r\n\x1a"},
    // Read back from the file, a carriage return right before the end of
    // its data would be lost.
    {"a carriage return at the very end goes", "10 A = 1\r", "10 A=1\x1a"},
    {"a line longer than any buffer is one record",
     "10 PRINT " + std::string(5000, 'A') + "  ;  B\n",
     "10 PRINT " + std::string(5000, 'A') + ";B\r\n\x1a"},
};

TEST(TrimPass, WritesTheTrimmedTextInPlaceOfTheOutput) {
  // Text given to write is searched for line ends, while write_record can hand a whole record
  // straight to the loop; both ways must give the same bytes.
  for (const bool by_records : {false, true}) {
    for (const TextCase& c : kTextCases) {
      SCOPED_TRACE(std::string(c.what) + (by_records ? ", by records" : ""));
      Scratch s;
      write_bytes(s.at("OUT.BAS"), "");
      Screen screen(false);
      EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS",
                         c.pass_two, by_records),
                0);
      EXPECT_EQ(file_bytes(s.at("OUT.BAS")), c.after);
      EXPECT_TRUE(s.temporary_files().empty());
      EXPECT_EQ(screen.err, "");
    }
  }
}

// The trimmed records end as the output's lines end: a result of an input
// whose lines end at LF gets LF and no end marker, one of CR gets CR.
TEST(TrimPass, WritesTheLineEndsOfTheOutput) {
  struct LineEndCase {
    LineEnd line_end;
    std::string after;
  };
  // The text has line feeds whatever the output uses: the pass splits at them and puts in the
  // output's line end as it writes a record.
  const std::string pass_two =
      "100 REM start\n PRINT  X , Y\n110 GOTO 100\n120 PRINT  \"A\"\n";
  for (const LineEndCase& c :
       {LineEndCase{LineEnd::kLf,
                    "100 PRINT X,Y\n110 GOTO 100\n120 PRINT \"A\"\n"},
        LineEndCase{LineEnd::kCr,
                    "100 PRINT X,Y\r110 GOTO 100\r120 PRINT \"A\"\r\x1a"}}) {
    for (const bool by_records : {false, true}) {
      SCOPED_TRACE(line_end_bytes(c.line_end) == "\n" ? "LF" : "CR");
      Scratch s;
      write_bytes(s.at("OUT.BAS"), "");
      Screen screen(false);
      kv::Run run(screen.console, kProgram, {"IN.BAS", s.at("OUT.BAS")});
      const FileName name{s.at("OUT.BAS"), "OUT.BAS"};
      WholeFile output(kProgram.temporary_name);
      run.create_output(output, name);
      // Must come before the TrimPass, which copies the line end when it is built and would not
      // notice a later change.
      output.set_line_end(c.line_end);
      TrimPass pass(run, output, name, 100);
      if (by_records) {
        for (std::string_view rest = pass_two; !rest.empty();) {
          // Relies on the text ending in a line feed. Without one, find gives npos, the size wraps
          // to 0 and the loop never ends.
          const std::size_t size = rest.find('\n') + 1;
          pass.write_record(rest.substr(0, size));
          rest.remove_prefix(size);
        }
      } else {
        pass.write(pass_two);
      }
      pass.finish();
      ASSERT_TRUE(output.commit());
      EXPECT_EQ(file_bytes(s.at("OUT.BAS")), c.after);
    }
  }
}

// The counter shows the records counted, whatever was held at the end.
TEST(TrimPass, ShowsTheLastCount) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "");
  Screen screen(true);
  // Counted are 100, 110 and 120. The PRINT line is merged into 100, and empty records are
  // skipped, also the two that arrive while `120 REM x` is held; finish then writes that line
  // unchanged.
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS",
                     "100 REM start\n PRINT X\n\n110 GOTO 100\n"
                     "120 REM x\n\n\n",
                     true),
            0);
  // The label takes 26 columns from column 25, so the number starts at 51. The blank after it
  // shows that no second digit is left there.
  EXPECT_EQ(screen.text(9, 51, 2), "3 ");
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")),
            "100 PRINT X\r\n110 GOTO 100\r\n120 REM x\r\n\x1a");
}

TEST(TrimPass, TakesTextInAnyPieces) {
  const std::string text = "100 REM start\n PRINT  X , Y\n110 GOTO 100\n";
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "");
  Screen screen(false);
  kv::Run run(screen.console, kProgram, {"IN.BAS", s.at("OUT.BAS")});
  const FileName name{s.at("OUT.BAS"), "OUT.BAS"};
  WholeFile output(kProgram.temporary_name);
  run.create_output(output, name);
  TrimPass pass(run, output, name, 100);
  // The view is good for one call only, so the pass has to copy each byte into its partial record
  // until the line feed completes it.
  for (char c : text) pass.write(std::string_view(&c, 1));
  pass.finish();
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")),
            "100 PRINT X,Y\r\n110 GOTO 100\r\n\x1a");
}

TEST(TrimPass, DrawsItsBoxesAndCounter) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "");
  Screen screen(true);
  EXPECT_EQ(run_pass(screen.console, s.at("OUT.BAS"), "OUT.BAS",
                     "100 REM start\n PRINT X\n\n110 GOTO 100\n"),
            0);
  // Yellow is the bright form of colour 6, which shows as brown when it is a background.
  const Attribute light_green{2, 0, true, false},
      bright_white{7, 0, true, false}, yellow{6, 0, true, false};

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
  // Column 44 is the T of TRIM, twelve columns after the title's start at 32: the last word has a
  // colour of its own.
  EXPECT_EQ(screen.colour(4, 44), yellow);
  EXPECT_EQ(screen.colour(4, 31).bg, 0);  // the box interior is cleared

  EXPECT_EQ(screen.console.read_char(8, 23), kBoxTopLeft);
  // Columns 51 to 55 lie between the label and this border, enough for the three digits that a
  // limit of 100 asks for.
  EXPECT_EQ(screen.console.read_char(10, 56), kBoxBottomRight);
  EXPECT_EQ(screen.text(9, 25, 26), "PROCESSING RECORD NUMBER: ");
  EXPECT_EQ(screen.colour(9, 25), bright_white);
  // The merged follower and the empty record are not counted.
  EXPECT_EQ(screen.text(9, 51, 2), "2 ");
  EXPECT_EQ(screen.colour(9, 51), yellow);

  EXPECT_EQ(screen.console.read_char(12, 33), kBoxTopLeft);
  EXPECT_EQ(screen.console.read_char(14, 46), kBoxBottomRight);
  EXPECT_EQ(screen.colour(12, 33), light_green);
  // This box is drawn by finish, after the last record has gone to the output.
  EXPECT_EQ(screen.text(13, 35, 10), "FINALIZING");
  EXPECT_EQ(screen.colour(13, 35), bright_white);

  // Rows below the sign-on block belong to the driver.
  EXPECT_EQ(screen.text(17, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.console.cell(25, 1).attr, Attribute{});
  EXPECT_TRUE(screen.console.cursor_shown());
}

// A write that fails (here: past a file size limit) ends the run with the
// output's name; the output is untouched and the temporary file is gone.  Runs
// in a child process for the limit's sake.
void trim_under_size_limit(const std::string& path, const std::string& text) {
  const rlimit limit{200, 200};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // By default this signal kills the process at the limit. Ignored, it lets the write fail with an
  // error that the pass can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // Errors go straight to descriptor 2, because _Exit flushes no stdio buffers and the test
  // matches its pattern against that output.
  Console console(
      false, Glyphs::kAscii, [](std::string_view) {},
      [](std::string_view b) { std::ignore = ::write(2, b.data(), b.size()); });
  std::_Exit(run_pass(console, path, "OUT.BAS", text));
}

TEST(TrimPassDeathTest, AFailedWriteLeavesTheOutputAlone) {
  // The child is then started as a new process rather than just forked, so it cannot inherit locks
  // held by other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Size {
    const char* what;
    int records;
  };
  // A trimmed record such as `10 PRINT "LINE";N` is 19 bytes with its CR and LF, so 20 of them
  // make 380 bytes, already past the limit of 200. A failure can be reported from write_result or
  // from the commit, hence a short and a long text.
  for (const Size size : {Size{"at the end", 20}, Size{"on the way", 20000}}) {
    SCOPED_TRACE(size.what);
    Scratch s;
    std::string pass_two;
    for (int n = 0; n < size.records; ++n)
      pass_two += std::to_string(10 + n) + " PRINT  \"LINE\" ;  N\n";
    write_bytes(s.at("OUT.BAS"), "old");
    EXPECT_EXIT(trim_under_size_limit(s.at("OUT.BAS"), pass_two),
                ::testing::ExitedWithCode(1), "ERROR - CAN'T WRITE OUT.BAS");
    EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old");
    EXPECT_TRUE(s.temporary_files().empty());
  }
}

// The pass waits for more of pass 2's text, with its temporary file made,
// until it is interrupted.
TEST(TrimPass, AnInterruptRemovesTheTemporaryFile) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "old");
  // The child blocks reading this pipe, and nothing is ever written to it. The parent keeps the
  // write end open until the child is reaped; closing it sooner would end the read and let the
  // child return normally.
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t pass = ::fork();
  if (pass == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(hold[1]);
    std::string name = "kv-plain", in = "IN.BAS", out = s.at("OUT.BAS");
    char* argv[] = {name.data(), in.data(), out.data(), nullptr};
    ::_exit(run_process(3, argv,
                        [&](Console& console, std::vector<std::string>& args) {
                          kv::Run run(console, kProgram, args);
                          // Under a name, which the interrupt removes.
                          WholeFile output(kProgram.temporary_name,
                                           TemporaryNaming::kNamed);
                          run.create_output(output, run.file(1));
                          TrimPass trim(run, output, run.file(1), 100);
                          trim.write("10 X = 1\n");
                          char byte;
                          std::ignore = ::read(hold[0], &byte, 1);
                          return 0;
                        }));
  }
  ::close(hold[0]);
  // Waits up to about ten seconds for the temporary file, since a signal sent before it exists
  // would not test its removal.
  for (int tries = 0; tries < 1000 && s.temporary_files().empty(); ++tries)
    ::usleep(10000);
  // An EXPECT, not an ASSERT, so that the child is still killed and reaped when this fails.
  EXPECT_EQ(s.temporary_files().size(), 1u);
  ::kill(pass, SIGINT);
  int status = 0;
  ::waitpid(pass, &status, 0);
  ::close(hold[1]);
  // The child has to die of the signal itself, not exit with a code, so that whoever started it
  // can see that it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(s.temporary_files().empty());
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "old");
}

}  // namespace
}  // namespace kv::plain
