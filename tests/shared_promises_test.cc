// What every program of the suite promises alike, checked once for all of
// them: a program joins by adding its row to kPrograms (the build gives the
// test each program's path as KV_<NAME>).  What only one program does is
// tested beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/screen_text.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

// A program, and its own wording of the messages all of them give.  A
// message text is shown after a line end and a bell and ended by a line
// end; "%s" stands for a file name.
struct Program {
  std::string name;  // names the tests of this row
  std::string binary;
  std::string usage;
  std::string too_many;   // more names than the program takes
  std::string same_file;  // output and input named alike
  std::string cant_open, cant_write, cant_read;
  // A run that succeeds: the input, the arguments after the two names, the
  // output's bytes, and the files the arguments name besides the output.
  std::string sample;
  std::vector<std::string> options;
  std::string sample_output;
  std::vector<std::string> also_written;
  // The title and version of the frame, and a text of the screen drawn
  // before the input is read.
  std::string title, version, before_reading;
  // The name --version gives, and the arguments after the two names that
  // the program refuses (its own checks).
  std::string shown_name;
  std::vector<std::vector<std::string>> refused_options;
};

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

// The usage texts, each in full.
const std::string kPlainUsage =
    "\n               KV-PLAIN version 3.00 - BASIC Un-numbering utility"
    "\n               KV BASIC tools, 2026, free to use, copy and share"
    "\n\nUsage is: KV-PLAIN  [d:][path]infile  [d:][path]outfile  "
    "[/c][/i][/l][/r][/t]"
    "\nwhere [d:][path]infile is the input file,"
    "\n      [d:][path]outfile is the output file,"
    "\n      [/c] will remove COMMENTS in the output file,"
    "\n      [/i] will INDENT lines having removed numbers in the output file,"
    "\n      [/l] will scan for LOWERCASE BASIC verbs (otherwise lowercase "
    "ignored),"
    "\n      [/r] will optimize RETURN statements (starting line number must "
    "be >2),"
    "\n      [/t] will TRIM excess space and optimize what /C couldn't."
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS, and 128K RAM are "
    "required."
    "\n       2) Input file MUST be an ASCII file!"
    "\n       3) Separate infile, outfile, and option fields with one or more "
    "spaces."
    "\n       4) /T can only be used when /C specified but not with /I."
    "\n       5) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       6) Disk free space should be 1x input file size, and 2x when /T "
    "is used."
    "\n";

const std::string kShortUsage =
    "\n            KV-SHORT version 1.00 - BASIC Variable Renaming utility"
    "\n\nUsage is:   KV-SHORT  [d:][path]infile  [d:][path]outfile  "
    "[d:][path]report"
    "\n\nWhere [d:][path]infile is the input file,"
    "\n      [d:][path]outfile is the output file,"
    "\n      [d:][path]report is the report file (optional)."
    "\n\nThis program will re-name variables in a BASIC program to produce a "
    "savings"
    "\nin compiler or interpreter workspace."
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS and 128K RAM are "
    "required."
    "\n       2) Input file MUST be an ASCII file! Line numbers in file are "
    "optional."
    "\n       3) If disk space is low and you want a report, use 'LPT1' for "
    "report."
    "\n       4) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       5) Disk free space should be 1x input file size (with no "
    "report).\n";

const std::string kTallyUsage =
    "\n            KV-TALLY version 2.00 - BASIC Re-numbering utility pgm."
    "\n\nUsage is:   KV-TALLY  [d:][path]infile  [d:][path]outfile"
    "\n\nWhere [d:][path]infile is the input file,"
    "\n      [d:][path]outfile is the output file,"
    "\n\nThis program will re-number a BASIC program that was Un-Numbered by "
    "KV-PLAIN."
    "\n\nNOTES: 1) DOS version 2.00 or greater, ANSI.SYS and 128K RAM are "
    "required."
    "\n       2) Input file MUST be an ASCII file!"
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       4) Disk free space should be at approximately 1x input file "
    "size + 10%\n\n\n";

const std::string kRenumUsage =
    "\n            KV-RENUM version 1.00 - BASIC Renumbering utility"
    "\n            KV BASIC tools, 2026, free to use, copy and share"
    "\n\nUsage is: KV-RENUM  [d:][path]infile  [d:][path]outfile  "
    "[new[,old[,step]]]"
    "\n\nWhere [d:][path]infile is the input file,"
    "\n      [d:][path]outfile is the output file,"
    "\n      new  is the first new line number (default 10),"
    "\n      old  is the first line renumbered (default the first line),"
    "\n      step is the step between new numbers (default 10)."
    "\n\nThis program will renumber a BASIC program and change every GOTO, "
    "GOSUB,"
    "\nTHEN, ELSE, RESTORE, RESUME, RETURN, RUN and ERL number to match. "
    "Lines"
    "\nwithout a number are numbered in the same sequence."
    "\n\nNOTES: 1) Input file MUST be an ASCII file!"
    "\n       2) Lines before old keep their numbers; new must be above them."
    "\n       3) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       4) Disk free space should be 1x input file size + 10%\n\n\n";

const std::string kListUsage =
    "\n            KV-LIST version 1.00 - BASIC Tokenized Program Lister"
    "\n            KV BASIC tools, 2026, free to use, copy and share"
    "\n\nUsage is: KV-LIST  [d:][path]infile  [d:][path]outfile  [/b]"
    "\n\nWhere [d:][path]infile is the input file,"
    "\n      [d:][path]outfile is the output file,"
    "\n      [/b] will SAVE the program in the interpreter's tokenized form."
    "\n\nThis program will list a BASIC program saved in the interpreter's "
    "tokenized"
    "\nform as text, as the interpreter's LIST shows it."
    "\n\nNOTES: 1) A protected program cannot be listed."
    "\n       2) Error return codes are 0=No Errors, 1=Errors - Ideal for "
    "batch files."
    "\n       3) Disk free space should be 4x input file size\n\n\n";

// A program saved in the interpreter's tokenized form: 10 REM counting,
// 20 FOR I=1 TO 3:PRINT I:NEXT, 522 END (whose number's first byte is a
// line feed, which the tests that cut the sample in two look for).
const std::string kListSample = std::string(
    "\xff"
    "\x0f\x10\x0a\x00\x8f counting\x00"
    "\x2c\x10\x14\x00\x82 I\xe7\x12 \xcc \x14:\x91 I:\x83\x00"
    "\x32\x10\x0a\x02\x81\x00"
    "\x00\x00\x1a", 45);

const Program kPrograms[] = {
    {.name = "list",
     .binary = KV_LIST,
     .usage = kListUsage,
     .too_many = "Too many arguments - type 'kv-list --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .sample = kListSample,
     .options = {},
     .sample_output = "10 REM counting\r\n20 FOR I=1 TO 3:PRINT I:NEXT\r\n"
                      "522 END\r\n\x1a",
     .also_written = {},
     .title = "K V - L I S T",
     .version = "1.00",
     .before_reading = "PASS TWO - WRITING LINE:",
     .shown_name = "KV-LIST",
     .refused_options = {{"/X"}}},
    {.name = "plain",
     .binary = KV_PLAIN,
     .usage = kPlainUsage,
     .too_many = "ERROR - TOO MANY ARGUMENTS - Type 'kv-plain --help' for info",
     .same_file = "ERROR - INPUT AND OUTPUT FILES MUST HAVE DIFFERENT NAMES",
     .cant_open = "ERROR - CAN'T OPEN %s",
     .cant_write = "ERROR - CAN'T WRITE %s",
     .cant_read = "ERROR - CAN'T READ %s",
     .sample = "10 REM counting\r\n"
               "20 FOR I=1 TO 3: GOSUB 100: NEXT I\r\n"
               "30 END\r\n"
               "100 PRINT I ' show it\r\n"
               "110 RETURN\r\n",
     .options = {"/C"},
     .sample_output = " FOR I=1 TO 3: GOSUB 100: NEXT I\r\n END\r\n"
                      "100 PRINT I \r\n RETURN\r\n\x1a",
     .also_written = {},
     .title = "K V - P L A I N",
     .version = "3.00",
     .before_reading = "PASS TWO:",
     .shown_name = "KV-PLAIN",
     .refused_options =
         {{"/X"}, {"/T"}, {"/C/T/I"}, {"-C"}, {"C"}, {"/C", "T"}}},
    {.name = "renum",
     .binary = KV_RENUM,
     .usage = kRenumUsage,
     .too_many = "Too many arguments - type 'kv-renum --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .sample = "5 GOTO 7\r\nPRINT\r\n\r\n7 GOTO 5\r\n",
     .options = {"100,,5"},
     .sample_output = "100 GOTO 110\r\n105 PRINT\r\n110 GOTO 100\r\n\x1a",
     .also_written = {},
     .title = "K V - R E N U M",
     .version = "1.00",
     .before_reading = "PASS TWO - RECORD NUMBER:",
     .shown_name = "KV-RENUM",
     // Numbers that are none, a step of 0, and numbers that would pass the
     // last line, which only the pass over the program finds.
     .refused_options = {{"X"}, {"10,,0"}, {"65529"}}},
    {.name = "short",
     .binary = KV_SHORT,
     .usage = kShortUsage,
     .too_many = "Too many arguments - type 'kv-short --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .sample = "10 TOTAL=0\r\n\r\n20 FOR I=1 TO 3:TOTAL=TOTAL+I:NEXT\r\n"
               "30 PRINT TOTAL\r\n",
     .options = {"rep.txt"},
     .sample_output =
         "10 X0=0\r\n20 FOR I=1 TO 3:X0=X0+I:NEXT\r\n30 PRINT X0\r\n\x1a",
     .also_written = {"rep.txt"},
     .title = "K V - S H O R T",
     .version = "1.00",
     .before_reading = "PASS TWO - PROCESSING RECORD NUMBER:",
     .shown_name = "KV-SHORT",
     .refused_options = {{"no/such/dir/rep.txt"}}},
    {.name = "tally",
     .binary = KV_TALLY,
     .usage = kTallyUsage,
     .too_many = "Too many arguments - type 'kv-tally --help' for info",
     .same_file = "Duplicate file names not allowed",
     .cant_open = "Can't open %s",
     .cant_write = "Can't write %s",
     .cant_read = "Can't read %s",
     .sample = "10 A\r\nB\r\n\r\nC\r\n20 D\r\n",
     .options = {},
     .sample_output = "10 A\r\n11 B\r\n12 C\r\n20 D\r\n\x1a",
     .also_written = {},
     .title = "K V - T A L L Y",
     .version = "2.00",
     .before_reading = "PROCESSING RECORD NUMBER:",
     .shown_name = "KV-TALLY",
     .refused_options = {{"THIRD.BAS"}}},
};

// The message text with the file name put in.
std::string text_of(const std::string& format, const std::string& name) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The message as plain mode writes it on standard error, into a pipe: no
// bell, and the system's reason behind a message about a file.
std::string error_output(const std::string& text,
                         const std::string& reason = "") {
  return "\n" + text + (reason.empty() ? "" : ": " + reason) + "\n";
}

const std::string kOldOutput = "10 PRINT \"OLD\"\r\n\x1a";

class SharedPromises : public ::testing::TestWithParam<Program> {
 protected:
  const Program& program() const { return GetParam(); }

  // The two names, then the sample's arguments.
  std::vector<std::string> sample_args(const std::string& input,
                                       const std::string& output) const {
    std::vector<std::string> args = {input, output};
    args.insert(args.end(), program().options.begin(), program().options.end());
    return args;
  }

  // The directory after a run of the sample with these names: nothing in
  // it but what the user named.
  std::vector<std::string> named_files(const std::string& input,
                                       const std::string& output) const {
    std::vector<std::string> names = program().also_written;
    names.push_back(input);
    names.push_back(output);
    std::sort(names.begin(), names.end());
    return names;
  }
};

class SharedScreen : public SharedPromises {};

TEST_P(SharedPromises, ShowsTheUsageForFewerThanTwoNames) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"?"}, {"IN.BAS"}}) {
    const RunResult r = run(program().binary, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, program().usage);
    EXPECT_EQ(r.err, "");
  }
}

TEST_P(SharedPromises, OpensNamesExactlyAsTyped) {
  ScratchDir dir;
  dir.write("prog.bas", program().sample);
  const RunResult r =
      run(program().binary, sample_args("prog.bas", "out.bas"), dir.path());
  EXPECT_EQ(r, succeeded());
  EXPECT_EQ(dir.read("out.bas"), program().sample_output);
  EXPECT_EQ(dir.read("prog.bas"), program().sample);
  EXPECT_EQ(dir.list(), named_files("out.bas", "prog.bas"));
}

TEST_P(SharedPromises, RefusesOneFileTwiceAndNamesItCannotOpen) {
  ScratchDir dir;
  dir.write("A.BAS", program().sample);
  ASSERT_EQ(::link(dir.file("A.BAS").c_str(), dir.file("HARD.BAS").c_str()), 0);
  ASSERT_EQ(::symlink("A.BAS", dir.file("SOFT.BAS").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
  const Program& p = program();
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"A.BAS", "a.bas"}, p.same_file},
      {{"a.bas", "A.BAS"}, p.same_file},
      {{"A.BAS", "./A.BAS"}, p.same_file},
      {{"A.BAS", "SUB/../A.BAS"}, p.same_file},
      {{"A.BAS", "HARD.BAS"}, p.same_file},
      {{"A.BAS", "SOFT.BAS"}, p.same_file},
      {{"missing.bas", "B.BAS"},
       error_output(text_of(p.cant_open, "MISSING.BAS"),
                    "No such file or directory")},
      {{"SUB", "B.BAS"},
       error_output(text_of(p.cant_open, "SUB"), "Is a directory")},
      {{"A.BAS", "no/such/dir.bas"},
       error_output(text_of(p.cant_open, "NO/SUCH/DIR.BAS"),
                    "No such file or directory")},
      {{"A.BAS", "SUB"},
       error_output(text_of(p.cant_open, "SUB"), "Is a directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const std::string message =
        c.text.starts_with("\n") ? c.text : error_output(c.text);
    EXPECT_EQ(run(p.binary, c.args, dir.path()), refused(message));
  }
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"A.BAS", "HARD.BAS", "SOFT.BAS", "SUB"}));
  EXPECT_EQ(dir.read("A.BAS"), p.sample);
}

// A failed write or read must not pass for success with a short output.
struct IoFailure {
  const char* what;
  std::vector<std::string> args;
  std::string Program::*format;
  std::string shown_name;
  std::string reason;
};

const IoFailure kIoFailures[] = {
    {"full disk",
     {"IN.BAS", "/dev/full"},
     &Program::cant_write,
     "/DEV/FULL",
     "No space left on device"},
    // Reading a process's own memory from address 0 fails with EIO.
    {"read error",
     {"/proc/self/mem", "OUT.BAS"},
     &Program::cant_read,
     "/PROC/SELF/MEM",
     "Input/output error"},
};

TEST_P(SharedPromises, ReportsAFullDiskOrAReadErrorInsteadOfSuccess) {
  for (const IoFailure& failure : kIoFailures) {
    SCOPED_TRACE(failure.what);
    ScratchDir dir;
    dir.write("IN.BAS", program().sample);
    EXPECT_EQ(run(program().binary, failure.args, dir.path()),
              refused(error_output(
                  text_of(program().*failure.format, failure.shown_name),
                  failure.reason)));
    EXPECT_FALSE(dir.exists("OUT.BAS"));
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

TEST_P(SharedPromises, TakesThirtyArgumentsButNotThirtyOne) {
  ScratchDir dir;
  std::vector<std::string> args = {"A.BAS", "B.BAS"};
  args.resize(30, "X.BAS");
  EXPECT_EQ(run(program().binary, args, dir.path()),
            refused(error_output(program().too_many)));
  args.push_back("X.BAS");
  EXPECT_EQ(run(program().binary, args, dir.path()),
            (RunResult{130, "", "\nTOO MANY ARGS\n"}));
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

TEST_P(SharedPromises, WritesNoEscapeByteIntoAPipe) {
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  for (const std::vector<std::string>& args : {sample_args("IN.BAS", "OUT.BAS"),
                                               {"IN.BAS", "IN.BAS"},
                                               {},
                                               {"MISSING.BAS", "OUT.BAS"},
                                               {"IN.BAS", "/dev/full"}}) {
    const RunResult r = run(program().binary, args, dir.path(), {"TERM=xterm"});
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos)
        << ::testing::PrintToString(args);
  }
}

TEST_P(SharedPromises, ReadsAnInputThatCanBeReadOnlyOnce) {
  ScratchDir dir;
  PipeInput input(dir.file("IN.BAS"), program().sample, false);
  const RunResult r =
      run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path());
  EXPECT_TRUE(input.delivered());
  EXPECT_EQ(r, succeeded());
  EXPECT_EQ(dir.read("OUT.BAS"), program().sample_output);
}

TEST_P(SharedPromises, AnswersHelpAndVersionRequests) {
  for (const char* request : {"-h", "--help", "/?"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(run(program().binary, {request}),
              (RunResult{0, program().usage, ""}));
  }
  EXPECT_EQ(run(program().binary, {"IN.BAS", "OUT.BAS", "--help"}).exit_code,
            0);
  EXPECT_EQ(run(program().binary, {"--version"}),
            (RunResult{0, program().shown_name + " " + KV_VERSION + "\n", ""}));
}

// Whatever refuses a run, before or during its passes, changes no file and
// leaves none behind.
TEST_P(SharedPromises, ARefusedOrFailedRunLeavesTheOutputAsItWas) {
  struct Case {
    std::string what;
    std::string input;
    std::vector<std::string> options;
  };
  std::vector<Case> cases = {
      {"a tokenized input", "\xFF\x12\x34", program().options},
      {"a missing input", "", program().options},
  };
  for (const std::vector<std::string>& options : program().refused_options)
    cases.push_back({"refused: " + options[0], program().sample, options});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.what != "a missing input") dir.write("IN.BAS", c.input);
    dir.write("OUT.BAS", kOldOutput);
    std::vector<std::string> args = {"IN.BAS", "OUT.BAS"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run(program().binary, args, dir.path()).exit_code, 1);
    EXPECT_EQ(dir.read("OUT.BAS"), kOldOutput);
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

// A result that is a link keeps being one: the file it names takes the
// text, or the error (a full disk) when there is no room for it.
TEST_P(SharedPromises, WritesThroughALinkAndKeepsIt) {
  ScratchDir dir;
  dir.write("IN.BAS", program().sample);
  dir.write("REAL.BAS", kOldOutput);
  ASSERT_EQ(::chmod(dir.file("REAL.BAS").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("REAL.BAS", dir.file("OUT.BAS").c_str()), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
            succeeded());
  EXPECT_EQ(dir.read("REAL.BAS"), program().sample_output);
  struct stat st;
  ASSERT_EQ(::lstat(dir.file("OUT.BAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(dir.file("REAL.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ScratchDir full;
  full.write("IN.BAS", program().sample);
  ASSERT_EQ(::symlink("/dev/full", full.file("OUT.BAS").c_str()), 0);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), full.path())
                .exit_code,
            1);
  ASSERT_EQ(::lstat(full.file("OUT.BAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(full.temporary_files(), std::vector<std::string>{});
}

TEST_P(SharedPromises, ReadsStandardInputAndWritesStandardOutputForADash) {
  ScratchDir dir;
  std::vector<std::string> args = sample_args("-", "-");
  EXPECT_EQ(run(program().binary, args, dir.path(), {}, program().sample),
            (RunResult{0, program().sample_output, "\nNO ERRORS DETECTED\n"}));
  EXPECT_EQ(run(program().binary, sample_args("-", "OUT.BAS"), dir.path(), {},
                program().sample),
            succeeded());
  EXPECT_EQ(dir.read("OUT.BAS"), program().sample_output);
}

TEST_P(SharedPromises, KeepsAByteOrderMarkInFrontOfTheResult) {
  ScratchDir dir;
  dir.write("IN.BAS", "\xEF\xBB\xBF" + program().sample);
  EXPECT_EQ(run(program().binary, sample_args("IN.BAS", "OUT.BAS"), dir.path()),
            succeeded());
  EXPECT_EQ(dir.read("OUT.BAS"), "\xEF\xBB\xBF" + program().sample_output);
}

TEST_P(SharedScreen, ShowsTheFrameTheNamesAndTheTimes) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;

  EXPECT_EQ(t.text(1, 33, static_cast<int>(program().title.size())),
            program().title);
  EXPECT_EQ(t.cell(1, 33).colour, kYellow);
  EXPECT_EQ(t.text(2, 13, 12), "Version " + program().version);
  EXPECT_EQ(t.cell(2, 13).colour, kWhite);
  EXPECT_EQ(t.text(4, 37, 6), "╔════╗");
  EXPECT_EQ(t.text(5, 37, 6), "║ KV ║");
  EXPECT_EQ(t.text(6, 37, 6), "╚════╝");
  EXPECT_EQ(t.cell(5, 39).colour, kLightGreen);
  EXPECT_EQ(t.cell(8, 15).colour, kGreen);
  std::string separator;
  for (int i = 0; i < 79; ++i) separator += "─";
  EXPECT_EQ(t.text(16, 1, 79), separator);
  EXPECT_EQ(t.cell(16, 80).text, " ");
  EXPECT_EQ(t.cell(16, 1).colour, kBrown);

  // The names as typed, shown upper-cased.
  EXPECT_EQ(t.row(17), "INPUT  FILE: IN.BAS");
  EXPECT_EQ(t.row(18), "OUTPUT FILE: OUT.BAS");
  EXPECT_EQ(t.cell(17, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(17, 14).colour, kYellow);
  EXPECT_EQ(dir.list(), named_files("in.bas", "out.bas"));

  EXPECT_EQ(t.text(20, 1, 11), "START TIME:");
  EXPECT_EQ(t.text(21, 1, 11), "STOP  TIME:");
  EXPECT_EQ(t.cell(20, 1).colour, kLightCyan);
  EXPECT_TRUE(looks_like_time(t.text(20, 13, 11))) << t.row(20);
  EXPECT_TRUE(looks_like_time(t.text(21, 13, 11))) << t.row(21);
  EXPECT_EQ(t.cell(20, 13).colour, kYellow);
  EXPECT_EQ(t.text(20, 27, 29), "ELAPSED TIME: HH MM SS 100ths");
  EXPECT_EQ(t.cell(20, 27).colour, kLightCyan);
  EXPECT_EQ(t.cell(21, 41).colour, kYellow);
  EXPECT_EQ(t.text(21, 43, 1) + t.text(21, 46, 1) + t.text(21, 49, 3), "     ");

  // The closing line stands at the foot of the screen, in green.
  const int done = t.find_row("NO ERRORS DETECTED");
  EXPECT_GE(done, 25) << t.bytes;
  EXPECT_EQ(t.cell(done, 1).colour, kGreen);
  EXPECT_EQ(dir.read("out.bas"), program().sample_output);
}

TEST_P(SharedScreen, DrawsLineCharactersInAsciiOutsideUtf8) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const TerminalRun t =
      run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                      dir.path(), {"LANG=C", "LC_ALL=C"});
  ASSERT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.text(4, 37, 6), "+====+");
  EXPECT_EQ(t.text(16, 1, 3), "---");
}

TEST_P(SharedScreen, FallsBackToPlainMessagesInASmallWindow) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  for (const auto& [rows, cols] : {std::pair{23, 80}, std::pair{40, 79}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    const TerminalRun t =
        run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                        dir.path(), {}, rows, cols);
    EXPECT_EQ(t.exit_code, 0);
    EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
    EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
  }
  const TerminalRun dumb =
      run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                      dir.path(), {"TERM=dumb"});
  EXPECT_EQ(dumb.exit_code, 0);
  EXPECT_EQ(dumb.bytes.find('\x1b'), std::string::npos);
}

TEST_P(SharedScreen, ShowsErrorsBeforeTheScreenWithoutDrawingIt) {
  ScratchDir dir;
  const TerminalRun t =
      run_in_terminal(program().binary, {"missing.bas", "out.bas"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  // With its bell, on the terminal, and a line end behind it for the
  // shell's prompt.
  const std::string message =
      "\a" + text_of(program().cant_open, "MISSING.BAS");
  const std::size_t at = t.bytes.find(message);
  ASSERT_NE(at, std::string::npos) << t.bytes;
  EXPECT_NE(t.bytes.find('\n', at), std::string::npos) << t.bytes;
}

TEST_P(SharedScreen, DrawsNoScreenWhenStandardOutputCarriesTheResult) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const TerminalRun t =
      run_in_terminal(program().binary, sample_args("in.bas", "-"), dir.path());
  EXPECT_EQ(t.exit_code, 0);
  EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos);
  EXPECT_NE(t.bytes.find("NO ERRORS DETECTED"), std::string::npos);
}

TEST_P(SharedScreen, ReportsAFullDiskOrAReadErrorOnTheBottomRow) {
  for (const IoFailure& failure : kIoFailures) {
    SCOPED_TRACE(failure.what);
    ScratchDir dir;
    dir.write("IN.BAS", program().sample);
    const TerminalRun t =
        run_in_terminal(program().binary, failure.args, dir.path());
    EXPECT_EQ(t.exit_code, 1);
    failure_row(t, text_of(program().*failure.format, failure.shown_name));
  }
}

TEST_P(SharedScreen, AnInterruptLeavesTheTerminalUsableAndNoFileBehind) {
  ScratchDir dir;
  // The input is a pipe that does not end, so the run waits for more until
  // it is interrupted.
  PipeInput input(dir.file("in.bas"), program().sample, true);
  dir.write("out.bas", kOldOutput);
  TerminalOptions options;
  options.signal_when = program().before_reading;
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  EXPECT_EQ(t.exit_code, 128 + SIGINT);
  const std::size_t shown = t.bytes.rfind(program().before_reading);
  ASSERT_NE(shown, std::string::npos) << t.bytes;
  const std::string tail = t.bytes.substr(shown);
  EXPECT_NE(tail.find("\x1b[0m\x1b[?25h\x1b[r"), std::string::npos) << tail;
  // The cursor goes below the screen, with a line that says what happened.
  EXPECT_TRUE(t.cursor_visible);
  const int said = t.find_row("INTERRUPTED - THE OUTPUT IS LEFT AS IT WAS");
  EXPECT_GT(said, 25) << t.bytes;
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"in.bas", "out.bas"}));
  EXPECT_EQ(dir.read("out.bas"), kOldOutput);
}

struct WindowSize {
  int rows, cols;
  int hidden;  // the screen's rows the window does not show
};

TEST_P(SharedScreen, DrawsTheScreenOnWindowsOfEverySize) {
  for (const WindowSize size :
       {WindowSize{25, 80, 0}, WindowSize{24, 80, 1}, WindowSize{40, 120, 0}}) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
    ScratchDir dir;
    dir.write("in.bas", program().sample);
    const TerminalRun t =
        run_in_terminal(program().binary, sample_args("in.bas", "out.bas"),
                        dir.path(), {}, size.rows, size.cols);
    ASSERT_EQ(t.exit_code, 0) << t.bytes;
    // On 24 rows the top border row goes; everything else moves up one.
    EXPECT_EQ(t.find_row(program().title) == 1, size.hidden == 0);
    const int input_row = 17 - size.hidden;
    EXPECT_EQ(t.row(input_row), "INPUT  FILE: IN.BAS");
    EXPECT_EQ(t.cell(input_row, 1).colour, kLightCyan);
    EXPECT_EQ(t.cell(input_row, 14).colour, kYellow);
    EXPECT_EQ(t.text(input_row - 1, 1, 1), "─");
    EXPECT_EQ(t.find_row("START TIME:"), 20 - size.hidden);
    const int done = t.find_row("NO ERRORS DETECTED");
    EXPECT_GE(done, 25 - size.hidden);
    EXPECT_EQ(t.cell(done, 1).colour, kGreen);
    // A wider window keeps the screen at its left.
    for (int row = 1; row <= 25 && size.cols > 80; ++row)
      EXPECT_EQ(t.text(row, 81, size.cols - 80), std::string(40, ' ')) << row;
    EXPECT_EQ(dir.read("out.bas"), program().sample_output);
  }
}

TEST_P(SharedScreen, WritesNoColourUnderNoColor) {
  ScratchDir dir;
  dir.write("in.bas", program().sample);
  const auto args = sample_args("in.bas", "out.bas");
  const TerminalRun plain =
      run_in_terminal(program().binary, args, dir.path(), {"NO_COLOR=1"});
  const TerminalRun coloured =
      run_in_terminal(program().binary, args, dir.path());
  ASSERT_EQ(plain.exit_code, 0);
  EXPECT_FALSE(std::regex_search(plain.bytes, std::regex("\x1b\\[[0-9;]*m")))
      << plain.bytes;
  EXPECT_EQ(plain.cell(17, 1).colour, -1);
  for (int row : {1, 4, 17, 18, 23})
    EXPECT_EQ(plain.row(row), coloured.row(row)) << row;
  // An empty NO_COLOR asks for nothing.
  const TerminalRun empty =
      run_in_terminal(program().binary, args, dir.path(), {"NO_COLOR="});
  EXPECT_EQ(empty.cell(17, 1).colour, kLightCyan);
}

// The rows of the screen itself (not those that scrolled away), without the
// time rows, which differ from run to run.
std::vector<std::string> screen_rows(const TerminalRun& t) {
  std::vector<std::string> rows;
  const int first = static_cast<int>(t.page.size()) - 25;
  for (int row = first + 1; row <= first + 25; ++row)
    if (t.row(row).find("TIME:") == std::string::npos)
      rows.push_back(t.row(row));
  return rows;
}

// The second half of the sample reaches the program only once the step is
// done, so that the program is in the middle of its input meanwhile.
std::pair<std::string, std::string> halves(const std::string& sample) {
  const std::size_t middle = sample.find('\n', sample.size() / 2) + 1;
  return {sample.substr(0, middle), sample.substr(middle)};
}

TEST_P(SharedScreen, LeavesTheTerminalUsableWhileStoppedAndDrawsItAgain) {
  ScratchDir dir;
  const auto [first, rest] = halves(program().sample);
  PipeInput input(dir.file("in.bas"), first, rest);
  TerminalOptions options;
  bool stopped = false;
  options.steps.push_back({program().before_reading,
                           [&](const TerminalJob& job) {
                             job.signal(SIGTSTP);
                             stopped = job.wait_until_stopped();
                           },
                           [&](const TerminalJob& job) {
                             job.signal(SIGCONT);
                             input.release();
                           }});
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  ASSERT_TRUE(stopped) << t.bytes;
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  ASSERT_EQ(t.marks.size(), 1u);
  // While stopped: cursor shown, colours reset, the cursor below the screen.
  const TerminalRun while_stopped = render(t.bytes.substr(0, t.marks[0]));
  EXPECT_TRUE(while_stopped.cursor_visible);
  EXPECT_NE(while_stopped.bytes.rfind("\x1b[0m\x1b[?25h\x1b[r\x1b[25;1H"),
            std::string::npos);

  // Once it goes on, the whole screen is there again, as a run without the
  // stop leaves it.
  ScratchDir again;
  again.write("in.bas", program().sample);
  const TerminalRun straight = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), again.path());
  EXPECT_EQ(screen_rows(t), screen_rows(straight));

  EXPECT_EQ(dir.read("out.bas"), program().sample_output);
}

TEST_P(SharedScreen, StopsDrawingInAWindowGrownTooSmall) {
  ScratchDir dir;
  const auto [first, rest] = halves(program().sample);
  PipeInput input(dir.file("in.bas"), first, rest);
  TerminalOptions options;
  options.steps.push_back({program().before_reading,
                           [](const TerminalJob& job) { job.resize(20, 80); },
                           [&](const TerminalJob&) { input.release(); }});
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args("in.bas", "out.bas"), dir.path(), options);
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  ASSERT_EQ(t.marks.size(), 1u);
  // After the resize only the terminal is set right again; the closing
  // message follows as plain text.
  const std::size_t restored = t.bytes.rfind("\x1b[r");
  ASSERT_NE(restored, std::string::npos) << t.bytes;
  EXPECT_GT(restored, t.bytes.find(program().before_reading));
  const std::string tail = t.bytes.substr(t.bytes.find('\n', restored));
  EXPECT_EQ(tail.find('\x1b'), std::string::npos) << tail;
  EXPECT_NE(tail.find("NO ERRORS DETECTED"), std::string::npos) << tail;
  EXPECT_EQ(dir.read("out.bas"), program().sample_output);
}

TEST_P(SharedScreen, ShowsTheEndOfANameTooLongForItsRow) {
  ScratchDir dir;
  const std::string name = std::string(196, 'd') + ".bas";
  dir.write(name, program().sample);
  const TerminalRun t = run_in_terminal(
      program().binary, sample_args(name, "out.bas"), dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.row(17), "INPUT  FILE: ..." + std::string(60, 'D') + ".BAS");
  EXPECT_EQ(t.row(18), "OUTPUT FILE: OUT.BAS");
  EXPECT_EQ(t.text(16, 1, 1), "─");
}

std::string row_name(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, SharedPromises, ::testing::ValuesIn(kPrograms),
                         row_name);
INSTANTIATE_TEST_SUITE_P(, SharedScreen, ::testing::ValuesIn(kPrograms),
                         row_name);

}  // namespace
}  // namespace kv::test
