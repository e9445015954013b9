// kv-tally run as a user runs it, with its output in a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace kv::test {
namespace {

// Runs the built program as a separate process on small BASIC texts in scratch directories and
// checks its messages, the bytes of its result and the files left behind. A table of cases drives
// the first test: each row writes its text as IN.BAS, has it numbered into OUT.BAS, and compares
// both files and the whole run result with what the row expects. The second test covers a command
// line with one name too many. KV_TALLY, the program's path, comes from the build.
const std::string kTally = KV_TALLY;

// One row of the table. A row with exit_code 0 has its output compared and its err ignored; any
// other value has err compared and requires that OUT.BAS does not exist.
struct Case {
  const char* what;
  std::string input;
  std::string output;  // bytes of OUT.BAS after the run; none when refused
  int exit_code;
  std::string err;  // standard error; empty when the run succeeds
};

TEST(TallyRun, NumbersRecordsAsTheTableSays) {
  const std::string long_text(6000, 'A');
  // Outputs are exact bytes, so they include the end marker \x1a, which a result with LF line ends
  // goes without. In the ^Z row the literal is split before B because B is a hex digit and would
  // otherwise be read as part of the \x1a escape. In the collision row B takes 10 + 1 = 11, so the
  // record 11 C behind it no longer rises and the run is refused.
  const Case cases[] = {
      {"empty file", "", "\x1a", 0, ""},
      {"one un-numbered record", "PRINT X\r\n", "1 PRINT X\r\n\x1a", 0, ""},
      {"un-numbered run between numbers", "10 A\r\nB\r\n C\r\n20 D\r\n",
       "10 A\r\n11 B\r\n12 C\r\n20 D\r\n\x1a", 0, ""},
      {"LF line ends, kept", "10 A\nB\n", "10 A\n11 B\n", 0, ""},
      {"CR line ends in a file without LF, kept", "10 A\rB\r\rC\r",
       "10 A\r11 B\r12 C\x1a", 0, ""},
      {"no final line end", "10 A\r\nB", "10 A\r\n11 B\x1a", 0, ""},
      {"blanks before a number leave it a number", "5 A\r\n 10 PRINT\r\nB\r\n",
       "5 A\r\n 10 PRINT\r\n11 B\r\n\x1a", 0, ""},
      {"indentation keeps its blanks", "40 A\r\n   PRINT X\r\n",
       "40 A\r\n41   PRINT X\r\n\x1a", 0, ""},
      {"tab becomes the blank", "40 A\r\n\tPRINT\r\n",
       "40 A\r\n41 PRINT\r\n\x1a", 0, ""},
      {"empty lines vanish", "10 A\r\n\r\nB\r\n", "10 A\r\n11 B\r\n\x1a", 0,
       ""},
      {"lines of blanks vanish", "10 A\r\n   \r\n \t\r\nB\r\n",
       "10 A\r\n11 B\r\n\x1a", 0, ""},
      {"the text behind a leading carriage return is a line",
       "10 A\r\n\rB\r\n\r20 C\r\n", "10 A\r\n11 B\r\n20 C\r\n\x1a", 0, ""},
      {"number run into text", "10PRINT X\r\n", "10PRINT X\r\n\x1a", 0, ""},
      {"0xFF later is text", "10 A\r\n\xFF\r\n", "10 A\r\n11 \xFF\r\n\x1a", 0,
       ""},
      {"numbers past 16 bits", "60000 A\r\nB\r\n", "60000 A\r\n60001 B\r\n\x1a",
       0, ""},
      {"the last line BASIC takes", "65528 A\r\nB\r\n",
       "65528 A\r\n65529 B\r\n\x1a", 0, ""},
      {"a line numbered past it", "10 A\r\n65530 B\r\nC\r\n", "", 1,
       "CAN'T RENUMBER - LINE NUMBER PAST 65529, THE LAST LINE BASIC TAKES, "
       "AT THIS LINE:\n\n65530 B\n\n"},
      {"no number past it", "65529 A\r\nB\r\n", "", 1,
       "CAN'T RENUMBER - NUMBER WOULD PASS 65529, THE LAST LINE BASIC TAKES, "
       "AT THIS LINE:\n\nB\n\n"},
      {"data ends at ^Z",
       "10 A\r\n\x1a"
       "B\r\n",
       "10 A\r\n\x1a", 0, ""},
      {"a line of several kilobytes stays one line",
       "10 A\r\n" + long_text + "\r\n", "10 A\r\n11 " + long_text + "\r\n\x1a",
       0, ""},
      {"numbers collide", "10 A\r\nB\r\n11 C\r\n", "", 1,
       "CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
       "LINE:\n\n11 C\n\n"},
      {"zero first", "0 REM\r\nPRINT\r\n", "0 REM\r\n1 PRINT\r\n\x1a", 0, ""},
      {"zero after a line", "PRINT\r\n0 REM\r\n", "", 1,
       "CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
       "LINE:\n\n0 REM\n\n"},
      {"a number too large to hold", "4294967297 X\r\nY\r\n", "", 1,
       "CAN'T RENUMBER - LINE NUMBER TOO LARGE TO HOLD AT THIS LINE:\n\n"
       "4294967297 X\n\n"},
      {"the largest number that can be held", "2147483647 X\r\nY\r\n", "", 1,
       "CAN'T RENUMBER - LINE NUMBER PAST 65529, THE LAST LINE BASIC TAKES, "
       "AT THIS LINE:\n\n2147483647 X\n\n"},
      {"equal numbers", "10 A\r\n10 B\r\n", "", 1,
       "CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
       "LINE:\n\n10 B\n\n"},
      {"number alone", "10\r\n", "", 1, "\nERROR ENCOUNTERED:\n10\n"},
      {"a number run into its text", "5 A\r\n10PRINT\r\n20CLS:X=1\r\n",
       "5 A\r\n10PRINT\r\n20CLS:X=1\r\n\x1a", 0, ""},
      {"number alone after blanks", "5 A\r\n  10\r\n", "", 1,
       "\nERROR ENCOUNTERED:\n  10\n"},
      {"escape bytes are shown, not sent", "10 A\r\n5\x1b[2J\r\n", "", 1,
       "CAN'T RENUMBER - FILE MODIFIED OR NOS. OUT OF ORDER PRIOR TO THIS "
       "LINE:\n\n5^[[2J\n\n"},
      {"tokenized program", "\xFF\x12\x34\r\n", "", 1,
       "\nERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!\n"
       "To write it as text, type: kv-list IN.BAS IN.TXT\n"},
      {"protected program", "\xFE\x12\x34\r\n", "", 1,
       "\nERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII FILE!\n"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each row, so that an OUT.BAS from an earlier row cannot be taken for
    // this one's.
    ScratchDir dir;
    dir.write("IN.BAS", c.input);
    EXPECT_EQ(run(kTally, {"IN.BAS", "OUT.BAS"}, dir.path()),
              c.exit_code == 0 ? succeeded() : refused(c.err))
        << c.what;
    // A refusal may come after earlier records were already numbered, as with 10 A and B before 11
    // C, and even then no partial result may remain.
    if (c.exit_code == 0)
      EXPECT_EQ(dir.read("OUT.BAS"), c.output) << c.what;
    else
      EXPECT_FALSE(dir.exists("OUT.BAS")) << c.what;
    // Holds for successful and refused runs alike.
    EXPECT_EQ(dir.read("IN.BAS"), c.input) << c.what << ": input changed";
  }
}

TEST(TallyRun, TakesNoThirdName) {
  ScratchDir dir;
  // The input exists and is well numbered, so the refusal can only be due to the third name.
  dir.write("A.BAS", "10 A\r\n");
  EXPECT_EQ(
      run(kTally, {"A.BAS", "B.BAS", "C.BAS"}, dir.path()),
      refused("\nToo many arguments - type 'kv-tally --help' for info\n"));
  // Neither B.BAS nor C.BAS may have been created.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"A.BAS"});
}

}  // namespace
}  // namespace kv::test
