// kv-plain run as a user runs it, with its output in a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace kv::test {
namespace {

const std::string kPlain = KV_PLAIN;

const std::string kProgram =
    "10 REM counting\r\n"
    "20 FOR I=1 TO 3: GOSUB 100: NEXT I\r\n"
    "30 END\r\n"
    "100 PRINT I ' show it\r\n"
    "110 RETURN\r\n";

struct RefusalCase {
  std::vector<std::string> args;
  std::string err;
};

const std::string kSameNames =
    "\nERROR - INPUT AND OUTPUT FILES MUST HAVE DIFFERENT NAMES\n";
const std::string kTooMany =
    "\nERROR - TOO MANY ARGUMENTS - Type 'kv-plain --help' for info\n";
const std::string kInvalidOption =
    "\nINVALID OPTION - VALID OPTIONS ARE: /C, /L, /I, /R, and /T\n";

// Names of one file are refused before the arguments are counted, the
// arguments before the option fields, and the option fields before the input
// is opened.  Options may stand in fields of their own.
TEST(PlainRun, RefusesInTheOrderOfItsChecks) {
  ScratchDir dir;
  dir.write("A.BAS", kProgram);
  const RefusalCase cases[] = {
      {{"A.BAS", "A.BAS", "/C", "/T"}, kSameNames},
      {{"A.BAS", "B.BAS", "C", "T"}, kTooMany},
      {{"A.BAS", "B.BAS", "/C", "T"}, kInvalidOption},
      {{"missing.bas", "B.BAS", "/X"}, kInvalidOption},
      {{"missing.bas", "B.BAS", "/C"},
       "\nERROR - CAN'T OPEN missing.bas: No such file or directory\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult r = run(kPlain, c.args, dir.path());
    EXPECT_EQ(r, refused(c.err));
  }
  EXPECT_EQ(dir.list(), std::vector<std::string>{"A.BAS"});
  EXPECT_EQ(dir.read("A.BAS"), kProgram);
}

// The output left out (`kv-plain prog.bas /C`) would have the options'
// field taken for the output, a file in the root directory.  Such a
// command line shows the usage, as one with a single name does, and
// writes nothing.
TEST(PlainRun, ShowsTheUsageWhenTheOutputIsLeftOut) {
  const RunResult usage = run(kPlain, {});
  ASSERT_EQ(usage.exit_code, 1);
  const std::vector<std::string> cases[] = {
      {"IN.BAS", "/C"},       {"IN.BAS", "/c/t"}, {"IN.BAS", "/T"},
      {"IN.BAS", "/L/I/C/R"}, {"IN.BAS", "/C", "/T"}, {"-", "/r"},
  };
  for (const std::vector<std::string>& args : cases) {
    const std::string& output = args[1];
    SCOPED_TRACE(output);
    struct stat status;
    ASSERT_NE(::lstat(output.c_str(), &status), 0)
        << output << " exists: the test cannot tell what the run wrote";
    ScratchDir dir;
    dir.write("IN.BAS", kProgram);
    EXPECT_EQ(run(kPlain, args, dir.path(), {}, kProgram), usage);
    const bool written = ::lstat(output.c_str(), &status) == 0;
    EXPECT_FALSE(written) << "the run wrote " << output;
    if (written) ::unlink(output.c_str());
    EXPECT_EQ(dir.list(), std::vector<std::string>{"IN.BAS"});
  }
}

TEST(PlainRun, OptionErrorsLeaveTheOutputAsItWas) {
  const RefusalCase cases[] = {
      {{"/CT"}, kInvalidOption},
      {{"/"}, kInvalidOption},
      {{"/C/"}, kInvalidOption},
      {{"//C"}, kInvalidOption},
      {{"/X"}, kInvalidOption},
      {{"-C"}, kInvalidOption},
      {{"--c"}, kInvalidOption},
      {{"C"}, kInvalidOption},
      {{"CT"}, kInvalidOption},
      {{"C/I"}, kInvalidOption},
      {{"/T"}, "\n/T REQUIRES THAT /C BE SPECIFIED\n"},
      {{"/T", "/L"}, "\n/T REQUIRES THAT /C BE SPECIFIED\n"},
      {{"/C", "/T", "/I"}, "\n/T CANNOT BE USED WITH /I\n"},
      {{"/C/T/I"}, "\n/T CANNOT BE USED WITH /I\n"},
      {{"/i/t/c"}, "\n/T CANNOT BE USED WITH /I\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScratchDir dir;
    dir.write("IN.BAS", kProgram);
    dir.write("OUT.BAS", "old contents");
    std::vector<std::string> args = {"IN.BAS", "OUT.BAS"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(kPlain, args, dir.path());
    EXPECT_EQ(r, refused(c.err));
    EXPECT_EQ(dir.read("OUT.BAS"), "old contents");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
  }
}

// kv-plain on IN.BAS holding `input`, writing OUT.BAS, with the option
// field unless it is empty.
RunResult run_on(const ScratchDir& dir, const std::string& input,
                 const std::string& option_field) {
  dir.write("IN.BAS", input);
  std::vector<std::string> args = {"IN.BAS", "OUT.BAS"};
  if (!option_field.empty()) args.push_back(option_field);
  return run(kPlain, args, dir.path());
}

struct OutputCase {
  const char* what;
  std::string option_field;  // empty: no third argument
  std::string input;
  std::string output;
};

TEST(PlainRun, WritesTheOutputTheOptionsAsk) {
  const std::string long_text(3000, 'A');
  const OutputCase cases[] = {
      {"no options", "", kProgram,
       " REM counting\r\n FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n"
       "100 PRINT I ' show it\r\n RETURN\r\n\x1a"},
      {"/I", "/i", kProgram,
       "   REM counting\r\n   FOR I=1 TO 3: GOSUB 100: NEXT I\r\n   END\r\n"
       "100 PRINT I ' show it\r\n    RETURN\r\n\x1a"},
      {"/C", "/c", kProgram,
       " FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n100 PRINT I \r\n"
       " RETURN\r\n\x1a"},
      {"/C/I", "/C/I", kProgram,
       "   FOR I=1 TO 3: GOSUB 100: NEXT I\r\n   END\r\n100 PRINT I \r\n"
       "    RETURN\r\n\x1a"},
      {"/R", "/R", kProgram,
       "  GOTO 10\r\n2 RETURN\r\n10 REM counting\r\n"
       " FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n"
       "100 PRINT I ' show it\r\n GOTO 2\r\n\x1a"},
      {"LF-only input, its line ends kept", "", "10 GOTO 10\n20 END\n",
       "10 GOTO 10\n END\n"},
      {"no final line end", "", "10 GOTO 10\r\n20 END",
       "10 GOTO 10\r\n END\x1a"},
      {"empty input", "", "", "\x1a"},
      {"data ends at ^Z", "",
       "10 END\r\n\x1a"
       "20 END\r\n",
       " END\r\n\x1a"},
      {"a line of kilobytes is one record", "",
       "10 PRINT \"" + long_text + "\": GOTO 10\r\n",
       "10 PRINT \"" + long_text + "\": GOTO 10\r\n\x1a"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    EXPECT_EQ(run_on(dir, c.input, c.option_field), succeeded());
    EXPECT_EQ(dir.read("OUT.BAS"), c.output);
    EXPECT_EQ(dir.read("IN.BAS"), c.input);
  }
}

struct ErrorCase {
  const char* what;
  std::string option_field;
  std::string input;
  std::string err;
};

TEST(PlainRun, PassErrorsLeaveTheOutputAsItWas) {
  const ErrorCase cases[] = {
      {"tokenized program", "", "\xFF\x12\x34\r\n",
       "\nERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE\n"
       "TO WRITE IT AS TEXT, TYPE: kv-list IN.BAS IN.TXT\n"},
      {"protected program", "", "\xFE\x12\x34\r\n",
       "\nERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE\n"},
      {"line-number field of six characters", "", "10 END\r\n123456 PRINT\r\n",
       "\nERROR - INVALID LINE NUMBER \n123456 PRINT\n"},
      {"escape bytes are shown, not sent", "", "1234567\x1b[2J X\r\n",
       "\nERROR - INVALID LINE NUMBER \n1234567^[[2J X\n"},
      {"line numbers out of order", "",
       "10 PRINT 1\r\n30 PRINT 3\r\n20 PRINT 2\r\n",
       "\nERROR - LINE NUMBERS OUT OF ORDER AT THIS LINE:\n20 PRINT 2\n"},
      {"a repeated line number", "/C/T",
       "10 PRINT \"OLD\"\r\n10 PRINT \"NEW\"\r\n",
       "\nERROR - LINE NUMBERS OUT OF ORDER AT THIS LINE:\n"
       "10 PRINT \"NEW\"\n"},
      {"numbers after blanks out of order", "", " 20 A\r\nB\r\n  10 C\r\n",
       "\nERROR - LINE NUMBERS OUT OF ORDER AT THIS LINE:\n  10 C\n"},
      {"first line 2 with /R", "/R", "2 END\r\n",
       "\nERROR - STARTING LINE NUMBER NOT >2 AND /R SPECIFIED\n"},
      {"unnumbered first line with /R", "/R", " END\r\n10 END\r\n",
       "\nERROR - STARTING LINE NUMBER NOT >2 AND /R SPECIFIED\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("OUT.BAS", "old contents");
    EXPECT_EQ(run_on(dir, c.input, c.option_field), refused(c.err));
    EXPECT_EQ(dir.read("OUT.BAS"), "old contents");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
  }
}

// Without /L, keywords in lower case go unseen: where the lines they refer
// to keep their numbers anyway, the output is written as asked, with a
// warning; where one would lose its number, the program would no longer
// run, and the run is refused with nothing written.
TEST(PlainRun, WarnsOfLowerCaseKeywordsWithoutL) {
  ScratchDir dir;
  const std::string program =
      "10 PRINT \"goto 30\"\r\n20 gosub 100\r\n30 GOSUB 100\r\n"
      "100 RETURN\r\n";
  const RunResult r = run_on(dir, program, "/C");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\nNO ERRORS DETECTED\n");
  EXPECT_EQ(r.err,
            "\nWARNING - LOWER CASE VERBS IGNORED (USE /L), FIRST IN THIS "
            "LINE:\n20 gosub 100\n");
  EXPECT_EQ(dir.read("OUT.BAS"),
            " PRINT \"goto 30\"\r\n gosub 100\r\n GOSUB 100\r\n"
            "100 RETURN\r\n\x1a");
  EXPECT_EQ(run_on(dir, program, "/L/C"), succeeded());
  EXPECT_EQ(run_on(dir, "10 GOSUB 100\r\n100 RETURN\r\n", ""), succeeded());
}

TEST(PlainRun, RefusesToLoseALineThatALowerCaseKeywordNeeds) {
  const std::string program =
      "10 PRINT \"goto 30\"\r\n20 gosub 100\r\n30 END\r\n100 RETURN\r\n";
  const std::string message =
      "\nERROR - LINE 100 WOULD LOSE ITS NUMBER, WHICH A LOWER CASE VERB "
      "NEEDS (USE /L)\n";
  for (const char* options : {"", "/C/T", "/I/R"}) {
    SCOPED_TRACE(options);
    ScratchDir dir;
    dir.write("OUT.BAS", "old contents");
    EXPECT_EQ(run_on(dir, program, options), refused(message));
    EXPECT_EQ(dir.read("OUT.BAS"), "old contents");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
  }
  // Into standard output, nothing is written either.
  ScratchDir dir;
  dir.write("IN.BAS", program);
  EXPECT_EQ(run(kPlain, {"IN.BAS", "-"}, dir.path()), refused(message));
  EXPECT_EQ(run_on(dir, program, "/L"), succeeded());
}

// A jump to a line that does not exist stops the program where it stands;
// numbered again, the line that took the missing number would be reached
// instead.  The first line above it keeps its number, the run succeeds,
// and each such reference is reported one a line, as kv-renum reports it.
TEST(PlainRun, ReportsJumpsToMissingLines) {
  ScratchDir dir;
  const RunResult r = run_on(dir,
                             "10 GOSUB 21:IF 1 THEN 22\r\n21 RETURN\r\n"
                             "23 PRINT \"STRAY\"\r\n24 GOTO 99\r\n",
                             "/C/T");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\nNO ERRORS DETECTED\n");
  EXPECT_EQ(r.err, "\nUndefined line 22 in 10\nUndefined line 99 in 24\n");
  EXPECT_EQ(dir.read("OUT.BAS"),
            "GOSUB 21:IF 1 THEN 22\r\n21 RETURN\r\n23 PRINT \"STRAY\"\r\n"
            "GOTO 99\r\n\x1a");
}

// In a run over many files the warning stands on a line of its own, before
// the file's line, with -q too.
TEST(PlainRun, WarnsOfLowerCaseKeywordsOnTheFilesLineInABatch) {
  ScratchDir dir;
  // Line 100 keeps its number for the GOTO in upper case, so that the jump
  // in lower case does no harm: a warning.
  dir.write("LOWER.BAS", "20 gosub 100\r\n30 GOTO 100\r\n100 RETURN\r\n");
  dir.write("UPPER.BAS", "20 GOSUB 100\r\n100 RETURN\r\n");
  const std::string warning =
      "LOWER.BAS: WARNING - LOWER CASE VERBS IGNORED (USE /L), FIRST IN THIS "
      "LINE: 20 gosub 100\n";
  EXPECT_EQ(run(kPlain, {"--check", "LOWER.BAS", "UPPER.BAS"}, dir.path()),
            (RunResult{1, "",
                       warning + "LOWER.BAS: WOULD BE CHANGED\n"
                                 "UPPER.BAS: WOULD BE CHANGED\n"
                                 "FILES THAT WOULD CHANGE: 2   UNCHANGED: 0   "
                                 "FAILED: 0\n"}));
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  EXPECT_EQ(run(kPlain, {"-q", "--to=out", "/L", "LOWER.BAS"}, dir.path()),
            (RunResult{0, "", ""}));
  EXPECT_EQ(run(kPlain, {"-q", "--to=out", "LOWER.BAS"}, dir.path()),
            (RunResult{0, "", warning}));
}

// A file whose jump in lower case would lose its target's number is
// refused on its line, with nothing written for it; the others go on.
TEST(PlainRun, RefusesAFileThatWouldLoseALowerCaseJumpsLineInABatch) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  dir.write("LOST.BAS", "20 gosub 100\r\n100 RETURN\r\n");
  dir.write("UPPER.BAS", "20 GOSUB 100\r\n100 RETURN\r\n");
  EXPECT_EQ(run(kPlain, {"--to=out", "LOST.BAS", "UPPER.BAS"}, dir.path()),
            (RunResult{1, "",
                       "LOST.BAS: ERROR - LINE 100 WOULD LOSE ITS NUMBER, "
                       "WHICH A LOWER CASE VERB NEEDS (USE /L)\n"
                       "UPPER.BAS: NO ERRORS DETECTED\n"
                       "FILES CHANGED: 1   UNCHANGED: 0   FAILED: 1\n"}));
  EXPECT_FALSE(dir.exists("out/LOST.BAS"));
  EXPECT_EQ(dir.read("out/UPPER.BAS"), " GOSUB 100\r\n100 RETURN\r\n\x1a");
}

// Before the files, a field of a slash and letters is options (refused
// once when it names none); a file's name may begin with a slash all the
// same.
TEST(PlainRun, TakesOptionFieldsBeforeTheFilesOfABatch) {
  ScratchDir dir;
  dir.write("A.BAS", kProgram);
  ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0755), 0);
  EXPECT_EQ(
      run(kPlain, {"--to=out", "/C", "/t", dir.file("A.BAS")}, dir.path()),
      (RunResult{0, "",
                 dir.file("A.BAS") + ": NO ERRORS DETECTED\n"
                                     "FILES CHANGED: 1   UNCHANGED: 0   "
                                     "FAILED: 0\n"}));
  EXPECT_EQ(dir.read("out/A.BAS"),
            "FOR I=1 TO 3:GOSUB 100:NEXT I\r\nEND\r\n100 PRINT I \r\n"
            "RETURN\r\n\x1a");
  const RefusalCase cases[] = {
      {{"--to=out", "/C", "/X", "A.BAS", "B.BAS"}, kInvalidOption},
      {{"--in-place", "/T", "A.BAS"}, "\n/T REQUIRES THAT /C BE SPECIFIED\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.args[2]);
    EXPECT_EQ(run(kPlain, c.args, dir.path()), refused(c.err));
  }
  EXPECT_EQ(dir.read("A.BAS"), kProgram);
}

// What a reader of a named pipe gets: it opens the pipe at `path` and
// reads to its end, in a process of its own, into a file beside it.
class PipeOutput {
 public:
  explicit PipeOutput(const std::string& path) : copy_(path + ".got") {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    reader_ = ::fork();
    if (reader_ == 0) {
      std::string bytes;
      read_bytes(path, bytes);
      write_bytes(copy_, bytes);
      ::_exit(0);
    }
  }
  ~PipeOutput() {
    if (reader_ <= 0) return;
    ::kill(reader_, SIGKILL);
    ::waitpid(reader_, nullptr, 0);
  }
  // Everything read, once the writer has closed the pipe.
  std::string bytes() {
    ::waitpid(reader_, nullptr, 0);
    reader_ = -1;
    return file_bytes(copy_);
  }

 private:
  std::string copy_;
  pid_t reader_ = -1;
};

const std::string kTrimmed =
    "FOR I=1 TO 3:GOSUB 100:NEXT I\r\nEND\r\n100 PRINT I \r\nRETURN\r\n\x1a";

// The trim pass takes pass 2's text as it is written: it never reads the
// output back, so an output that can be read only once gets the trimmed
// program whole, and nothing else is left behind.
TEST(PlainRun, TrimsIntoANamedPipe) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  PipeOutput pipe(dir.file("OUT.BAS"));
  EXPECT_EQ(run(kPlain, {"IN.BAS", "OUT.BAS", "/C/T"}, dir.path()),
            succeeded());
  EXPECT_EQ(pipe.bytes(), kTrimmed);
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"IN.BAS", "OUT.BAS", "OUT.BAS.got"}));
}

TEST(PlainRun, TrimsIntoThePipeBehindStandardOutput) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  for (const char* output : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(output);
    const RunResult r = run(kPlain, {"IN.BAS", output, "/C/T"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(kTrimmed)) << r.out;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS"}));
  }
}

}  // namespace
}  // namespace kv::test
