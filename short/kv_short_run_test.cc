// kv-short run as a user runs it, with its output in a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/text.h"
#include "tests/support/process.h"

namespace kv::test {
namespace {

// The build has to define KV_SHORT as a string that names the program to run.
const std::string kShort = KV_SHORT;

// Written with LF line ends. Cases whose program has CR LF pass it through dos_text, while the
// case with LF alone compares it as it is.
std::string report_header(const std::string& input, const std::string& output) {
  return "KV-SHORT - BASIC Variable Renamer.\n\n** INPUT  FILE: " + input +
         " **\n** OUTPUT FILE: " + output + " **\n\n";
}

// The unchanged names are worked out from the other two numbers: 4 found and 2 renamed give 2
// unchanged.
std::string report_totals(int found, int renamed) {
  return "\n** " + std::to_string(found) +
         " TOTAL VARIABLE NAMES FOUND **\n** " + std::to_string(renamed) +
         " VARIABLES RENAMED **\n** " + std::to_string(found - renamed) +
         " VARIABLES UNCHANGED **\n";
}

// One program and all that a run must leave behind. A refused case sets exit_code to 1 and err to
// the message, and expects nothing in the output or the report.
struct Case {
  const char* what;
  std::string input;
  std::string output;  // bytes of OUT.BAS after the run
  std::string report;  // bytes of REP.TXT after the run
  int exit_code = 0;
  std::string err = "";
};

// The report lists shorter names first, the type sign counted: I, A$, NM$, TOTAL. New names are
// numbered in that order and not by place in the program, so NM$ gets X0$ and TOTAL gets X1. With
// CR LF line ends, and for an empty program, both files end in the byte 1A; with LF alone neither
// does. Records that hold only a line end are dropped from the output.
TEST(ShortRun, WritesTheProgramAndTheReportByteForByte) {
  // This is 41 characters, an A and four times ten digits, and forty is its first 40. The two
  // differ only past the 40th character and must count as one variable, so with Q the report finds
  // 2 names and both spellings become X0.
  const std::string name40 = "A1234567890123456789012345678901234567890";
  const std::string forty = name40.substr(0, 40);
  const Case cases[] = {
      {"a small program",
       "10 TOTAL=0:FOR I=1 TO 3\r\n"
       "20 TOTAL=TOTAL+I:NM$=STR$(TOTAL)\r\n"
       "\r\n"
       "30 NEXT I:PRINT \"TOTAL\";TOTAL;NM$:A$=NM$\r\n",
       "10 X1=0:FOR I=1 TO 3\r\n"
       "20 X1=X1+I:X0$=STR$(X1)\r\n"
       "30 NEXT I:PRINT \"TOTAL\";X1;X0$:A$=X0$\r\n\x1a",
       dos_text(report_header("in.bas", "out.bas") +
                "I ...................................... - unchanged\n"
                "A$ ..................................... - unchanged\n"
                "NM$ .................................... - renamed to - X0$\n"
                "TOTAL .................................. - renamed to - X1\n" +
                report_totals(4, 2)) +
           "\x1a"},
      {"a program without names", "10 PRINT \"HELLO\"\r\n20 END\r\n",
       "10 PRINT \"HELLO\"\r\n20 END\r\n\x1a",
       dos_text(report_header("in.bas", "out.bas") + report_totals(0, 0)) +
           "\x1a"},
      {"an empty file", "", "\x1a",
       dos_text(report_header("in.bas", "out.bas") + report_totals(0, 0)) +
           "\x1a"},
      {"a name of 40 characters and one cut to 40",
       "10 " + forty + "=1\r\n20 " + name40 + "=2:Q=3\n",
       "10 X0=1\r\n20 X0=2:Q=3\r\n\x1a",
       dos_text(report_header("in.bas", "out.bas") +
                "Q ...................................... - unchanged\n" +
                forty + " - renamed to - X0\n" + report_totals(2, 1)) +
           "\x1a"},
      {"LF line ends kept in both, tabs and a last line without line end",
       "10 AB=1\n20\tPRINT \"\tAB\"\n30 END",
       "10 X0=1\n20 PRINT \"\tAB\"\n30 END",
       report_header("in.bas", "out.bas") +
           "AB ..................................... - renamed to - X0\n" +
           report_totals(1, 1)},
      {"a tokenized program", "\xFF\x12\x34\r\n", "", "", 1,
       "\nERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!\n"
       "To write it as text, type: kv-list in.bas in.txt\n"},
      {"a protected program", "\xFE\x12\x34\r\n", "", "", 1,
       "\nERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!\n"},
      {"0xFF later is text", "10 AB=1\r\n\xFF\r\n", "10 X0=1\r\n\xFF\r\n\x1a",
       dos_text(report_header("in.bas", "out.bas") +
                "AB ..................................... - renamed to - X0\n" +
                report_totals(1, 1)) +
           "\x1a"},
  };
  for (const Case& c : cases) {
    // Each case gets a directory of its own, so that no output of an earlier case can pass for
    // this one's.
    ScratchDir dir;
    dir.write("in.bas", c.input);
    // The whole result is compared, so a run that writes the right files but ends with another
    // exit code or message fails as well.
    EXPECT_EQ(run(kShort, {"in.bas", "out.bas", "rep.txt"}, dir.path()),
              c.exit_code == 0 ? succeeded() : refused(c.err))
        << c.what;
    EXPECT_EQ(dir.read("out.bas"), c.output) << c.what;
    EXPECT_EQ(dir.read("rep.txt"), c.report) << c.what;
    EXPECT_EQ(dir.read("in.bas"), c.input) << c.what << ": input changed";
  }
}

// Each of these programs ran differently after kv-short before the rule
// that its case names; the comment says what kv-short wrote then.
TEST(ShortRun, KeepsEachVariableOneAndApart) {
  struct Renamed {
    const char* what;
    std::string input;
    std::string output;  // OUT.BAS without its end marker
  };
  // AA=1: to AP=1:, as X0 to XF, and as they are beside X5: X5 and AP keep
  // their spelling.
  std::string sixteen, sixteen_renamed, beside_x5;
  for (int i = 0; i < 16; ++i) {
    const std::string name{'A', static_cast<char>('A' + i)};
    sixteen += name + "=1:";
    sixteen_renamed += format("X%X=1:", i);
    // AA to AE take X0 to X4, AF to AO skip the kept X5 and take X6 to XF. AP would be next with
    // X10, which is longer than AP, so it keeps its name.
    const std::string new_name = i < 15 ? format("X%X", i < 5 ? i : i + 1) : name;
    beside_x5 += new_name + "=1:";
  }
  const std::string long_line_head = "10 " + sixteen + "AQ=1:REM ";
  const std::string long_line =
      long_line_head + std::string(255 - long_line_head.size(), '*');
  // A number whose name is taken is passed over, so with X0 kept by COMMON, TOTAL gets X1. Two
  // spellings can be one variable, as RATE and RATE! are while single precision is the default
  // type, and so must be kept or renamed together. GO with TO is a jump even with two blanks
  // between, but GO and SUB are a jump only with one; with two they are variables, which take X0
  // and X1 and leave X2 for TOTAL.
  const Renamed cases[] = {
      {"a new name skips a name that COMMON keeps (was X0, twice)",
       "10 COMMON X0\r\n20 TOTAL=5\r\n30 X0=1\r\n40 PRINT TOTAL; X0\r\n",
       "10 COMMON X0\r\n20 X1=5\r\n30 X0=1\r\n40 PRINT X1; X0\r\n"},
      {"a new name skips a name that a DRAW string reads",
       "10 A$=\"=X0;\":TOTAL=5:DRAW A$\r\n",
       "10 A$=\"=X0;\":X1=5:DRAW A$\r\n"},
      {"a new name skips names kept for their type (AB was X0, joined to X0%)",
       "10 DEFINT A,X:X0=1:X0%=2:AB=3:DEFSTR A,X\r\n",
       "10 DEFINT A,X:X0=1:X0%=2:X1=3:DEFSTR A,X\r\n"},
      {"a new name skips a name kept for its length (AF was X5, and X5 X10)",
       "10 " + sixteen + "X5=2\r\n", "10 " + beside_x5 + "X5=2\r\n"},
      {"the twin of a COMMON name stays (was X0 and X0!)",
       "10 COMMON RATE!:RATE=5:CHAIN \"NEXT\"\r\n",
       "10 COMMON RATE!:RATE=5:CHAIN \"NEXT\"\r\n"},
      {"the twin of a name a DRAW string reads stays (CNT was X0)",
       "10 CNT=5:DRAW \"M=CNT!;,9\"\r\n", "10 CNT=5:DRAW \"M=CNT!;,9\"\r\n"},
      {"both spellings stay under mixed DEFtypes (RATE was X0)",
       "10 DEFINT A-Z:RATE=5:PRINT RATE%:DEFSTR A-Z\r\n",
       "10 DEFINT A-Z:RATE=5:PRINT RATE%:DEFSTR A-Z\r\n"},
      {"COUNT! is COUNT before DEFINT runs (was X1!)",
       "10 COUNT=5:DEFINT A-Z:PRINT COUNT!;COUNT\r\n",
       "10 X0=5:DEFINT A-Z:PRINT X0!;X0\r\n"},
      {"a DATA string that DRAW reads keeps its name (SIZE was X0)",
       "10 SIZE=5:READ A$:DRAW A$\r\n20 DATA \"U=SIZE;\"\r\n",
       "10 SIZE=5:READ A$:DRAW A$\r\n20 DATA \"U=SIZE;\"\r\n"},
      {"a string that DRAW runs with X keeps its name (was X0$)",
       "10 SHAPE$=\"R5\":DRAW \"XSHAPE$;\"\r\n",
       "10 SHAPE$=\"R5\":DRAW \"XSHAPE$;\"\r\n"},
      {"an array element of a DRAW string keeps its names",
       "10 DIM LENGTHS(3):INDEX=2:DRAW \"R=LENGTHS(INDEX);\"\r\n",
       "10 DIM LENGTHS(3):INDEX=2:DRAW \"R=LENGTHS(INDEX);\"\r\n"},
      {"CHAIN ... ALL hands on every name (was X0)",
       "10 TOTAL=1:CHAIN \"NEXT\",,ALL\r\n",
       "10 TOTAL=1:CHAIN \"NEXT\",,ALL\r\n"},
      {"GO TO and GO SUB written apart are jumps (was X0 TO, X0 X1)",
       "10 GO TO 30\r\n20 GO SUB 40\r\n30 GO  TO 50\r\n40 TOTAL=1:RETURN\r\n"
       "50 PRINT GO  SUB\r\n",
       "10 GO TO 30\r\n20 GO SUB 40\r\n30 GO  TO 50\r\n40 X2=1:RETURN\r\n"
       "50 PRINT X0  X1\r\n"},
      {"no name grows: a line of 255 characters loads still (was 256)",
       long_line + "\r\n",
       "10 " + sixteen_renamed + long_line.substr(3 + sixteen.size()) + "\r\n"},
  };
  for (const Renamed& c : cases) {
    ScratchDir dir;
    dir.write("IN.BAS", c.input);
    // Two names are enough here, since these cases look only at the program that is written.
    EXPECT_EQ(run(kShort, {"IN.BAS", "OUT.BAS"}, dir.path()), succeeded())
        << c.what;
    EXPECT_EQ(dir.read("OUT.BAS"), c.output + "\x1a") << c.what;
  }
}

TEST(ShortRun, WritesNoReportWithTwoNames) {
  ScratchDir dir;
  dir.write("IN.BAS", "10 AB=1\r\n");
  EXPECT_EQ(run(kShort, {"IN.BAS", "OUT.BAS"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("OUT.BAS"), "10 X0=1\r\n\x1a");
  // The full listing would also show a temporary file left behind or a report under a name of its
  // own choosing.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
}

TEST(ShortRun, RenamesPastAThousandNames) {
  ScratchDir dir;
  std::string program;
  // The names V1000 to V2099 all have five characters, so their order in the report is that of the
  // lines, and the name in line i + 1 gets number i.
  for (int i = 0; i < 1100; ++i)
    program +=
        std::to_string(i + 1) + " V" + std::to_string(1000 + i) + "=1\r\n";
  dir.write("IN.BAS", program);
  const RunResult r = run(kShort, {"IN.BAS", "OUT.BAS", "REP.TXT"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string out = dir.read("OUT.BAS");
  EXPECT_NE(out.find("\r\n1001 X3E8=1\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n1100 X44B=1\r\n\x1a"), std::string::npos);
  EXPECT_NE(dir.read("REP.TXT").find(dos_text(report_totals(1100, 1100))),
            std::string::npos);
}

// With the report's name: a fourth name is too many, and no two of the
// three may name one file, even one still to be created.  Names that
// differ in letter case are two files.
TEST(ShortRun, RefusesBadCommandLines) {
  ScratchDir dir;
  dir.write("A.BAS", "10 AB=1\r\n");
  dir.write("B.BAS", "old output\r\n");
  // A second name for the same file and a symbolic link can be told from other files only by
  // looking at the file itself, not at the spelling.
  ASSERT_EQ(::link(dir.file("A.BAS").c_str(), dir.file("HARD.BAS").c_str()), 0);
  ASSERT_EQ(::symlink("B.BAS", dir.file("SOFT.BAS").c_str()), 0);
  // SUB has to exist for SUB/../NEW.BAS to lead back to this directory.
  ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
  const std::string duplicate = "\nDuplicate file names not allowed\n";
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // NEW.BAS does not exist yet, so its two spellings must be matched by where they lead. In the
  // second case b.bas is no duplicate of B.BAS; the input named again as the report is what gets
  // it refused. LPT1 twice is refused as well, although only the report's name can mean the
  // printer.
  const Refusal cases[] = {
      {{"A.BAS", "B.BAS", "C.TXT", "D.TXT"},
       "\nToo many arguments - type 'kv-short --help' for info\n"},
      {{"A.BAS", "b.bas", "A.BAS"}, duplicate},
      {{"A.BAS", "B.BAS", "B.BAS"}, duplicate},
      {{"A.BAS", "LPT1", "LPT1"}, duplicate},
      {{"A.BAS", "C.BAS", "HARD.BAS"}, duplicate},
      {{"A.BAS", "B.BAS", "SOFT.BAS"}, duplicate},
      {{"A.BAS", "NEW.BAS", "./NEW.BAS"}, duplicate},
      {{"A.BAS", "NEW.BAS", "SUB/../NEW.BAS"}, duplicate},
  };
  for (const Refusal& c : cases) {
    // The cases share one directory because a refusal must leave it untouched, which the checks
    // after the loop confirm for all of them together.
    const RunResult r = run(kShort, c.args, dir.path());
    EXPECT_EQ(r, refused(c.err)) << c.args[1];
  }
  // Nothing was created or changed.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.BAS", "B.BAS", "HARD.BAS",
                                                  "SOFT.BAS", "SUB"}));
  EXPECT_EQ(dir.read("A.BAS"), "10 AB=1\r\n");
  EXPECT_EQ(dir.read("B.BAS"), "old output\r\n");
}

// The directory no/such is missing, so opening the report fails. The old output must survive that,
// which means it may not be emptied or replaced before the report is open.
TEST(ShortRun, LeavesTheOutputAsItWasWhenTheReportCannotBeOpened) {
  ScratchDir dir;
  dir.write("IN.BAS", "10 AB=1\r\n");
  dir.write("OUT.BAS", "old output\r\n");
  const RunResult r =
      run(kShort, {"IN.BAS", "OUT.BAS", "no/such/rep.txt"}, dir.path());
  EXPECT_EQ(r, refused("\nCan't open no/such/rep.txt: No such file or "
                       "directory\n"));
  EXPECT_EQ(dir.read("OUT.BAS"), "old output\r\n");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
}

TEST(ShortRun, WritesTheReportUnderItsTypedNameWithTheNamesAsTyped) {
  ScratchDir dir;
  dir.write("prog.bas", "PRINT AB\r\n");
  const RunResult r =
      run(kShort, {"prog.bas", "out.bas", "Rep.Txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Upper case sorts before lower case, so Rep.Txt comes first. The listing shows that the letters
  // of each name were kept as typed.
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"Rep.Txt", "out.bas", "prog.bas"}));
  // A position of 0 means that the report begins with the header, which names both files as they
  // were typed.
  EXPECT_EQ(
      dir.read("Rep.Txt").find(dos_text(report_header("prog.bas", "out.bas"))),
      0u);
}

// Linux lets /dev/full be opened but fails each write to it with a full disk, so the error comes
// up only while the report is being written, later than in the test of a report that cannot be
// opened.
TEST(ShortRun, ReportsAFullDiskForTheReport) {
  ScratchDir dir;
  dir.write("IN.BAS", "10 AB=1\r\n");
  dir.write("OUT.BAS", "old output\r\n");
  const RunResult r =
      run(kShort, {"IN.BAS", "OUT.BAS", "/dev/full"}, dir.path());
  EXPECT_EQ(r,
            refused("\nCan't write /dev/full: No space left on device\n"));
  // The output takes its place only with its report.
  EXPECT_EQ(dir.read("OUT.BAS"), "old output\r\n");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"IN.BAS", "OUT.BAS"}));
}

// A report for LPT1 goes to the spooler found on PATH; these stand-ins keep
// what they are sent.
class ShortPrinter : public ::testing::Test {
 protected:
  // Every test starts with an empty bin directory and installs the spoolers it needs. PATH is
  // saved first, and getenv gives null when it is unset, which a std::string must not be built
  // from.
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ASSERT_EQ(::mkdir(bin().c_str(), 0755), 0);
    dir_.write("IN.BAS", "10 AB=1:Z=2\r\n");
  }
  // Puts PATH back even when a test ends before it has done so itself, since the environment is
  // shared by all tests of the process.
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  std::string bin() const { return dir_.file("bin"); }

  // A spooler named `name` that stores its input in `name`.out and ends
  // with `exit_code`.
  void install(const std::string& name, int exit_code = 0) {
    const std::string script = bin() + "/" + name;
    // The script runs with only bin on PATH, where there is no cat, so it has to name cat by its
    // full path.
    const std::string cat =
        ::access("/bin/cat", X_OK) == 0 ? "/bin/cat" : "/usr/bin/cat";
    // cat reads its input to the end before the script exits, so a spooler that is to fail does so
    // by its exit code alone and not by closing the pipe early. The redirection empties the .out
    // file first, so it holds only the latest report.
    dir_.write("bin/" + name, "#!/bin/sh\n" + cat + " > '" +
                                  dir_.file(name + ".out") + "'\nexit " +
                                  std::to_string(exit_code) + "\n");
    // The script must be executable, or it could not be started as a spooler.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  }

  // Runs with only the stand-ins on PATH, so that a real spooler of this
  // host is never found.
  RunResult run_with_report(const std::string& report) {
    ::setenv("PATH", bin().c_str(), 1);
    const RunResult r = run(kShort, {"IN.BAS", "OUT.BAS", report}, dir_.path());
    ::setenv("PATH", saved_path_.c_str(), 1);
    // By now PATH is back to its saved value, so the checks that follow run in the usual
    // environment.
    return r;
  }

  // What the spooler must receive for the IN.BAS of SetUp: a form feed, the report with CR LF line
  // ends, another form feed and last the byte 1A. Z stands before AB because it is shorter.
  std::string printed_report() const {
    return "\f" +
           dos_text(
               report_header("IN.BAS", "OUT.BAS") +
               "Z ...................................... - unchanged\n"
               "AB ..................................... - renamed to - X0\n" +
               report_totals(2, 1) + "\f") +
           "\x1a";
  }

  ScratchDir dir_;
  std::string saved_path_;
};

// With both spoolers on PATH, lp is taken and lpr must stay unused. Either letter case of the name
// means the printer, and no file of that name may appear.
TEST_F(ShortPrinter, SendsTheReportBetweenFormFeeds) {
  install("lp");
  install("lpr");
  for (const char* name : {"LPT1", "lpt1"}) {
    EXPECT_EQ(run_with_report(name), succeeded());
    EXPECT_EQ(dir_.read("lp.out"), printed_report());
    EXPECT_FALSE(dir_.exists("lpr.out"));
    EXPECT_FALSE(dir_.exists(name));
  }
  EXPECT_EQ(dir_.read("OUT.BAS"), "10 X0=1:Z=2\r\n\x1a");
}

TEST_F(ShortPrinter, UsesLprWithoutLp) {
  install("lpr");
  const RunResult r = run_with_report("LPT1");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.read("lpr.out"), printed_report());
}

// With a colon the name is an ordinary file name. lp is installed all the same, so that a report
// sent to it by mistake would leave lp.out behind.
TEST_F(ShortPrinter, WritesOtherPrinterNamesAsFiles) {
  install("lp");
  const RunResult r = run_with_report("LPT1:");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(dir_.exists("lp.out"));
  EXPECT_EQ(
      dir_.read("LPT1:").find(dos_text(report_header("IN.BAS", "OUT.BAS"))),
      0u);
}

// The printer is a report's name alone: an output of that name is a file,
// as every name but the report's is.
TEST_F(ShortPrinter, WritesAnOutputNamedLikeThePrinterAsAFile) {
  install("lp");
  ::setenv("PATH", bin().c_str(), 1);
  // The names differ in letter case, so they pass the check for duplicates, which refuses LPT1
  // given twice. PATH is set by hand because run_with_report always writes to OUT.BAS.
  const RunResult r = run(kShort, {"IN.BAS", "lpt1", "LPT1"}, dir_.path());
  ::setenv("PATH", saved_path_.c_str(), 1);
  EXPECT_EQ(r, succeeded());
  EXPECT_EQ(dir_.read("lpt1"), "10 X0=1:Z=2\r\n\x1a");
  EXPECT_NE(dir_.read("lp.out").find("** OUTPUT FILE: lpt1 **"),
            std::string::npos);
}

TEST_F(ShortPrinter, CannotOpenThePrinterWithoutASpooler) {
  const RunResult r = run_with_report("lpt1");
  EXPECT_EQ(r, refused("\nCan't open lpt1\n"));
  EXPECT_FALSE(dir_.exists("OUT.BAS"));
}

TEST_F(ShortPrinter, ReportsASpoolerThatFails) {
  // This lp takes the whole report and then exits with 1, so the failure is known only once it has
  // ended. The old OUT.BAS must still be there, so the new output may replace it only after the
  // spooler has ended well.
  install("lp", 1);
  dir_.write("OUT.BAS", "old output\r\n");
  const RunResult r = run_with_report("LPT1");
  EXPECT_EQ(r, refused("\nCan't write LPT1\n"));
  EXPECT_EQ(dir_.read("OUT.BAS"), "old output\r\n");
}

}  // namespace
}  // namespace kv::test
