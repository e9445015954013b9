// kv-xref run as a user runs it, with its report in a pipe or a file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/process.h"

namespace kv::test {
namespace {

const std::string kXref = KV_XREF;
const std::string kProgram = "10 GOSUB 100\r\n20 GOTO 99\r\n100 RETURN\r\n";
const std::string kClosing = "\nNO ERRORS DETECTED\n";
// Kept without a line end, since that changes with the input; the tests add the one they expect.
const std::string kFirstRow = "KV-XREF - BASIC Cross Reference.";

TEST(XrefRun, WritesTheReportToStandardOutputWithoutAReportName) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  const RunResult r = run(kXref, {"IN.BAS"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with(kFirstRow + "\r\n")) << r.out;
  // Three blanks of indent and a number column four wide put four blanks before 100.
  EXPECT_NE(r.out.find("    100  10 GOSUB\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   Undefined line 99 in 20\r\n"), std::string::npos);
  // The messages go to standard error, where they do not mix with it.
  EXPECT_EQ(r.err, kClosing);
  // The run has made no file of its own, and the input is as it was.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"IN.BAS"});
  EXPECT_EQ(dir.read("IN.BAS"), kProgram);
}

// The report has the line ends of its input; only a DOS text ends with
// the end marker.
TEST(XrefRun, WritesTheReportWithTheInputsLineEnds) {
  const struct {
    const char* what;
    std::string input;
    std::string line_end;
    std::string last;
  } cases[] = {
      {"CR LF", "10 PRINT\r\n20 END\r\n", "\r\n", "\r\n\x1a"},
      {"LF", "10 PRINT\n20 END\n", "\n", "\n"},
      {"CR", "10 PRINT\r20 END\r", "\r", "\r"},
      {"one line, no end", "10 END", "\n", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("IN.BAS", c.input);
    EXPECT_EQ(run(kXref, {"IN.BAS", "REPORT.TXT"}, dir.path()), succeeded());
    const std::string report = dir.read("REPORT.TXT");
    // Two line ends, because an empty line follows the title.
    EXPECT_TRUE(report.starts_with(kFirstRow + c.line_end + c.line_end));
    // Neither program refers to a line, so the count is 0. This is the last row of the report, and
    // c.last is all that may follow it.
    EXPECT_TRUE(report.ends_with("Undefined targets 0" + c.last)) << report;
    if (c.line_end == "\n") {
      // The checks above see only the two ends of the report; this one looks through all of it.
      EXPECT_EQ(report.find('\r'), std::string::npos);
    }
  }
}

TEST(XrefRun, WritesOneJsonDocumentForJson) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  // The option is taken before the file names and after them. The second pass writes over the
  // R.JSON of the first.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json", "IN.BAS", "R.JSON"},
        {"IN.BAS", "R.JSON", "--json"}}) {
    EXPECT_EQ(run(kXref, args, dir.path()), succeeded());
    const std::string text = dir.read("R.JSON");
    // A Linux text, for jq: no CR, no end marker.
    EXPECT_EQ(text.find_first_of("\r\x1a"), std::string::npos);
    const nlohmann::json document = nlohmann::json::parse(text);
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["input"], "IN.BAS");
    EXPECT_EQ(document["references"][0]["line"], 100);
    // The line referred to is a number, but the place it is referred from is a string: a line
    // without a number is shown by its record, as in "#3".
    EXPECT_EQ(document["references"][0]["from"][0]["line"], "10");
    EXPECT_EQ(document["undefined"][0]["report"], "Undefined line 99 in 20");
    EXPECT_EQ(document["counts"]["lines"], 3);
  }
}

// -q: the report and nothing else; a failure still says why.
TEST(XrefRun, SaysNothingButItsErrorsWhenQuiet) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    EXPECT_EQ(run(kXref, {quiet, "IN.BAS", "R.TXT"}, dir.path()),
              (RunResult{0, "", ""}));
    EXPECT_TRUE(dir.read("R.TXT").starts_with(kFirstRow));
    const RunResult piped = run(kXref, {"IN.BAS", quiet}, dir.path());
    EXPECT_EQ(piped.exit_code, 0);
    // The two can be compared byte for byte because the report names its input and not its output,
    // and both runs read IN.BAS.
    EXPECT_EQ(piped.out, dir.read("R.TXT"));
    EXPECT_EQ(piped.err, "");
    // A failed run still writes its message, with -q as without.
    EXPECT_EQ(run(kXref, {quiet, "NONE.BAS", "R.TXT"}, dir.path()),
              refused("\nCan't open NONE.BAS: No such file or directory\n"));
  }
}

TEST(XrefRun, ReadsStandardInput) {
  ScratchDir dir;
  // The last argument is what the program reads from standard input.
  const RunResult r = run(kXref, {"-"}, dir.path(), {}, kProgram);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("** INPUT FILE: - **"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, kClosing);
}

// A file name is shown, not obeyed: its escape cannot reach the terminal
// that shows the report.
TEST(XrefRun, ShowsTheControlCharactersOfAFileNameInCaretForm) {
  ScratchDir dir;
  dir.write("A\x1b[2J.BAS", kProgram);
  const RunResult r = run(kXref, {"A\x1b[2J.BAS"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // The escape character is 27, and 27 + 64 is the code of "[", hence "^[". The second "[" is the
  // one in the name itself.
  EXPECT_NE(r.out.find("** INPUT FILE: A^[[2J.BAS **"), std::string::npos);
  // Searches the whole report, so the raw character may not turn up in any other place either.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

// 10 REM counting, 20 FOR I=1 TO 3:PRINT I:NEXT, 522 END, as the
// interpreter saves it in its tokenized form.
const std::string kTokenized = std::string(
    "\xff"
    "\x0f\x10\x0a\x00\x8f counting\x00"
    "\x2c\x10\x14\x00\x82 I\xe7\x12 \xcc \x14:\x91 I:\x83\x00"
    "\x32\x10\x0a\x02\x81\x00"
    "\x00\x00\x1a", 45);
// The same program as text. Its line ends are CR LF, and the report on the tokenized form is
// expected to have them too.
const std::string kListed =
    "10 REM counting\r\n20 FOR I=1 TO 3:PRINT I:NEXT\r\n522 END\r\n";

// The report without its input's name.
std::string without_name(std::string report) {
  // Cuts from the label up to the " **" that closes it, so names of different lengths leave the
  // same text. If the label is missing, erase throws and the test fails.
  const std::size_t name = report.find("** INPUT FILE: ");
  return report.erase(name, report.find(" **", name) - name);
}

TEST(XrefRun, CrossReferencesATokenizedProgramAsItsListing) {
  ScratchDir dir;
  dir.write("TOKEN.BAS", kTokenized);
  dir.write("TEXT.BAS", kListed);
  EXPECT_EQ(run(kXref, {"TOKEN.BAS", "T.TXT"}, dir.path()), succeeded());
  EXPECT_EQ(run(kXref, {"TEXT.BAS", "L.TXT"}, dir.path()), succeeded());
  const std::string report = dir.read("T.TXT");
  EXPECT_EQ(without_name(report), without_name(dir.read("L.TXT")));
  EXPECT_NE(report.find("I (single)\r\n   set:   20 FOR\r\n   read:  20\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("   Lines             3\r\n"), std::string::npos);
  // Through a pipe too.
  const RunResult piped = run(kXref, {"-"}, dir.path(), {}, kTokenized);
  EXPECT_EQ(piped.exit_code, 0);
  // The header shows "-" here and TOKEN.BAS in the file, so the names have to go before the two
  // are compared.
  EXPECT_EQ(without_name(piped.out), without_name(report));
}

TEST(XrefRun, RefusesATokenizedProgramItCannotRead) {
  // The second case keeps the first 20 bytes of the program; the 20 in its message is a line
  // number, not that length.
  const struct {
    const char* what;
    std::string input;
    std::string message;
  } cases[] = {
      {"cut", "\xFF\x12\x34",
       "\nERROR - TOKENIZED PROGRAM CUT OR DAMAGED BEFORE ITS FIRST LINE\n"},
      {"cut in a line", kTokenized.substr(0, 20),
       "\nERROR - TOKENIZED PROGRAM CUT OR DAMAGED IN LINE 20\n"},
      {"protected", "\xFE\x12\x34",
       "\nERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("IN.BAS", c.input);
    // An earlier report under the same name: a refused run must leave it as it is, and no
    // temporary file beside it.
    dir.write("R.TXT", "OLD");
    EXPECT_EQ(run(kXref, {"IN.BAS", "R.TXT"}, dir.path()), refused(c.message));
    EXPECT_EQ(dir.read("R.TXT"), "OLD");
    EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kv::test
