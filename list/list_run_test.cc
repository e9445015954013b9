// kv-list run as a user runs it: in a pipe, and in an 80x25 pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/terminal.h"

namespace kv::test {
namespace {

using namespace std::string_literals;

const std::string kList = KV_LIST;
const std::string kOld = "10 PRINT \"OLD\"\r\n\x1a";

// A record as the interpreter saves one: the pointer (never followed), the
// number, the text and 00.
std::string record(std::uint16_t number, const std::string& text) {
  return "\x01\x10"s + static_cast<char>(number & 0xFF) +
         static_cast<char>(number >> 8) + text + '\0';
}
const std::string kEnd = "\0\0\x1a"s;

// IF X>=1 THEN PRINT X ELSE 20 ' done / 20 WHILE A<&HFF:A=A+1.5:WEND
const std::string kProgram =
    "\xff" +
    record(
        10,
        "\x8b X\xe6\xe7\x12 \xcd \x91 X :\xa1 \x0e\x14\x00 :\x8f\xd9 done"s) +
    record(20,
           "\xb1\xe9 A\xe8\x0c\xff\x00:A\xe7"
           "A\xe9\x1d\x00\x00\x40\x81:\xb2"s) +
    kEnd + "anything behind the end";
const std::string kListing =
    "10 IF X>=1 THEN PRINT X ELSE 20 ' done\r\n"
    "20 WHILE A<&HFF:A=A+1.5:WEND\r\n\x1a";

// A refused run: its message, and the old output as it was, with no
// temporary file left beside it.
void expect_refused(const std::string& input, const std::string& message) {
  SCOPED_TRACE(message);
  ScratchDir dir;
  dir.write("IN.BAS", input);
  dir.write("OUT.BAS", kOld);
  EXPECT_EQ(run(kList, {"IN.BAS", "OUT.BAS"}, dir.path()),
            refused("\n" + message + "\n"));
  EXPECT_EQ(dir.read("OUT.BAS"), kOld);
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>{});
}

TEST(ListRun, ListsATokenizedProgramAsTheInterpreterSavesItAsText) {
  ScratchDir dir;
  dir.write("PROG.BAS", kProgram);
  EXPECT_EQ(run(kList, {"PROG.BAS", "prog.txt"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("prog.txt"), kListing);
  EXPECT_EQ(dir.read("PROG.BAS"), kProgram);
  EXPECT_EQ(run(kList, {"-", "-"}, dir.path(), {}, kProgram),
            (RunResult{0, kListing, "\nNO ERRORS DETECTED\n"}));
}

TEST(ListRun, RefusesADamagedFileWithTheLineReached) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"", "ERROR - EMPTY FILE, NO PROGRAM IN IT"},
      {"\xfe\x12\x34",
       "ERROR - PROTECTED PROGRAM - A PROGRAM SAVED WITH ,P CANNOT BE LISTED"},
      {"\xff",
       "ERROR - FILE ENDS BEFORE ITS FIRST LINE WITHOUT THE END OF THE "
       "PROGRAM"},
      {"\xff\x12\x34", "ERROR - FILE ENDS INSIDE ITS FIRST LINE"},
      {"\xff" + record(10, "A") + record(20, "B"),
       "ERROR - FILE ENDS AFTER LINE 20 WITHOUT THE END OF THE PROGRAM"},
      {"\xff" + record(10, "A") + "\x01\x10\x14",
       "ERROR - FILE ENDS INSIDE THE LINE AFTER LINE 10"},
      {"\xff" + record(10, "A") + record(20, "B").substr(0, 5),
       "ERROR - FILE ENDS INSIDE LINE 20"},
      // The number's bytes run past the end of the file.
      {"\xff" + record(10, "\x91\x1f\x00\x00"s).substr(0, 9),
       "ERROR - FILE ENDS INSIDE LINE 10"},
      {"\xff" + record(200, "A") + record(100, "B") + kEnd,
       "ERROR - LINE NUMBERS OUT OF ORDER: LINE 100 FOLLOWS LINE 200"},
      {"\xff" + record(200, "A") + record(200, "B") + kEnd,
       "ERROR - LINE NUMBERS OUT OF ORDER: LINE 200 FOLLOWS LINE 200"},
  };
  for (const auto& c : cases) expect_refused(c.input, c.message);
}

// A text program is read as the interpreter's LOAD reads it: the lines in
// the order of their numbers, a number typed again replacing its line, a
// number alone removing it, and listed in the interpreter's spelling.
TEST(ListRun, ListsATextProgramInTheInterpretersSpelling) {
  ScratchDir dir;
  const std::string text =
      "\xEF\xBB\xBF"
      "20 print a\r\n"
      "10 if a then 20 else 30\r\n"
      "30 goto 10 ' again\r\n"
      "25 rem gone\r\n"
      "20 print b:x=&hff+1.50\r\n"
      "25\r\n\x1a"
      ""
      "40 behind the end of the text\r\n";
  dir.write("PROG.TXT", text);
  EXPECT_EQ(run(kList, {"PROG.TXT", "OUT.TXT"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("OUT.TXT"),
            "\xEF\xBB\xBF"
            "10 IF A THEN 20 ELSE 30\r\n20 PRINT B:X=&HFF+1.5\r\n"
            "30 GOTO 10 ' again\r\n\x1a");
}

// A text program's listing keeps the line ends of its input (the first
// line end decides), so that a listing kept under git shows only the lines
// that changed; the end marker follows DOS line ends only.
TEST(ListRun, ListsATextProgramWithTheLineEndsOfItsInput) {
  struct Case {
    const char* what;
    std::string input, listing;
  };
  const Case cases[] = {
      {"CR LF", "20 goto 10\r\n10 print\r\n\x1a",
       "10 PRINT\r\n20 GOTO 10\r\n\x1a"},
      {"LF", "20 goto 10\n10 print\n", "10 PRINT\n20 GOTO 10\n"},
      {"LF, the last line without one", "20 goto 10\n10 print",
       "10 PRINT\n20 GOTO 10\n"},
      {"CR", "20 goto 10\r10 print\r", "10 PRINT\r20 GOTO 10\r\x1a"},
      {"no line end", "10 print", "10 PRINT\r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("IN.TXT", c.input);
    EXPECT_EQ(run(kList, {"IN.TXT", "OUT.TXT"}, dir.path()), succeeded());
    EXPECT_EQ(dir.read("OUT.TXT"), c.listing);
  }
  // So does each file of a run over many, whatever the files beside it.
  {
    ScratchDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i)
      dir.write("P" + std::to_string(i) + ".TXT", cases[i].input);
    std::vector<std::string> args = {"--in-place"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
      args.push_back("P" + std::to_string(i) + ".TXT");
    EXPECT_EQ(run(kList, args, dir.path()).exit_code, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(dir.read("P" + std::to_string(i) + ".TXT"), cases[i].listing)
          << cases[i].what;
  }
  // A tokenized program's listing is the interpreter's, CR LF whatever.
  ScratchDir dir;
  dir.write("PROG.BAS", kProgram);
  EXPECT_EQ(run(kList, {"PROG.BAS", "OUT.TXT"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("OUT.TXT"), kListing);
}

// The interpreter keeps every blank behind line 0's number and lists one
// less, so that line 0 lists, loads and lists again as itself.
TEST(ListRun, ListsLineZeroAsItWasTyped) {
  ScratchDir dir;
  const std::string text = "0     R\r\n1     R\r\n\x1a";
  dir.write("IN.TXT", text);
  EXPECT_EQ(run(kList, {"IN.TXT", "OUT.BAS", "/B"}, dir.path()), succeeded());
  EXPECT_EQ(
      dir.read("OUT.BAS"),
      "\xff\x79\x12\x00\x00     R\x00\x83\x12\x01\x00    R\x00\x00\x00\x1a"s);
  EXPECT_EQ(run(kList, {"IN.TXT", "OUT.TXT"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("OUT.TXT"), text);
}

TEST(ListRun, RefusesATextProgramAsTheInterpreterDoes) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"10 PRINT\r\nPRINT \"DIRECT\"\r\n",
       "Direct statement in file (record 2, after line 10):\nPRINT \"DIRECT\""},
      {"\r\n  \r\nCLS\r\n", "Direct statement in file (record 3):\nCLS"},
      {"10 A\n70000 B\n",
       "Line number past 65529 (record 2, after line 10):\n70000 B"},
  };
  for (const auto& c : cases) expect_refused(c.input, c.message);
}

// /B writes the tokenized form whole, its pointers as the interpreter lays
// the program out, and no end marker of the text files behind it.
TEST(ListRun, SavesEitherKindOfProgramTokenizedWithB) {
  ScratchDir dir;
  dir.write("PROG.BAS", kProgram);
  dir.write("PROG.TXT", "10 END\r\n");
  EXPECT_EQ(run(kList, {"PROG.TXT", "OUT.BAS", "/b"}, dir.path()), succeeded());
  EXPECT_EQ(dir.read("OUT.BAS"), "\xff\x74\x12\x0a\x00\x81\x00\x00\x00\x1a"s);
  EXPECT_EQ(run(kList, {"PROG.BAS", "AGAIN.BAS", "/B"}, dir.path()),
            succeeded());
  // Listed again, it is the program it was.
  EXPECT_EQ(run(kList, {"AGAIN.BAS", "-"}, dir.path()),
            (RunResult{0, kListing, "\nNO ERRORS DETECTED\n"}));
}

TEST(ListRun, TakesNoOptionButB) {
  ScratchDir dir;
  dir.write("IN.BAS", kProgram);
  const std::string not_an_option =
      "\nERROR - THE ONLY OPTION IS /B - type 'kv-list --help' for info\n";
  for (const char* option : {"/X", "B", "-B", "/BB", ""}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(run(kList, {"IN.BAS", "OUT.BAS", option}, dir.path()),
              refused(not_an_option));
  }
  EXPECT_EQ(run(kList, {"IN.BAS", "OUT.BAS", "/B", "/B"}, dir.path()),
            refused("\nToo many arguments - type 'kv-list --help' for info\n"));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"IN.BAS"});
}

TEST(ListScreen, ShowsTheLastLineReadAndWritten) {
  ScratchDir dir;
  dir.write("in.bas", kProgram);
  const TerminalRun t =
      run_in_terminal(kList, {"in.bas", "out.txt"}, dir.path());
  ASSERT_EQ(t.exit_code, 0) << t.bytes;
  EXPECT_EQ(t.row(23), "PASS ONE - READING LINE: 20");
  EXPECT_EQ(t.row(24), "PASS TWO - WRITING LINE: 20");
  EXPECT_EQ(t.cell(23, 1).colour, kLightCyan);
  EXPECT_EQ(t.cell(23, 26).colour, kYellow);
  EXPECT_EQ(dir.read("out.txt"), kListing);
}

TEST(ListScreen, ReportsADamagedFileOnTheBottomRow) {
  ScratchDir dir;
  dir.write("in.bas", "\xff" + record(10, "A") + record(5, "B") + kEnd);
  const TerminalRun t =
      run_in_terminal(kList, {"in.bas", "out.txt"}, dir.path());
  EXPECT_EQ(t.exit_code, 1);
  EXPECT_EQ(t.row(23), "PASS ONE - READING LINE: 10");
  EXPECT_GT(failure_row(
                t, "ERROR - LINE NUMBERS OUT OF ORDER: LINE 5 FOLLOWS LINE 10"),
            0)
      << t.bytes;
  EXPECT_FALSE(dir.exists("out.txt"));
}

}  // namespace
}  // namespace kv::test
