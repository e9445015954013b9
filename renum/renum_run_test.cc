// kv-renum run as a user runs it, with its output in a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/process.h"

namespace kv::test {
namespace {

// Runs the built kv-renum on small BASIC programs and compares everything a user could observe:
// the exit code, both files and both output streams. The tests hold tables of cases, and run_cases
// plays each row in a scratch directory of its own. One table expects exit code 0 and the other 1.
// KV_RENUM has to be defined when the test is compiled.
const std::string kRenum = KV_RENUM;
// Stands in OUT.BAS before each run, so a refusal must leave exactly this text, and a success must
// replace it rather than append to it.
const std::string kUntouched = "OLD TEXT\r\n";

// What a run that succeeded writes where its closing line goes: the
// summary, then the closing line.
std::string closing(int lines, int references) {
  return "\nLINES RENUMBERED: " + std::to_string(lines) +
         "   REFERENCES CHANGED: " + std::to_string(references) +
         "\n\nNO ERRORS DETECTED\n";
}

// The tables fill this by position, so a field moved or inserted shifts the values of every row.
struct Case {
  const char* what;
  std::string input;
  // One argument holds new, old and step between commas, and an empty field takes its default:
  // "1000,,5" numbers from 1000 in steps of 5.
  std::vector<std::string> numbers;  // the third argument, if any
  // Compared as an exact string, including line ends and the closing ^Z (\x1a), which the empty
  // program gets too but the LF program does not.
  std::string output;                // OUT.BAS after the run
  std::string out;                   // standard output
  // Last and defaulted, so that a row expecting silence here can leave it out.
  std::string err = "";              // standard error
};

// One exit code serves the whole table, so successes and refusals cannot share one. The checks are
// EXPECT, not ASSERT: a mismatch is reported under the row's name and the later rows still run.
void run_cases(const std::vector<Case>& cases, int exit_code) {
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("IN.BAS", c.input);
    dir.write("OUT.BAS", kUntouched);
    std::vector<std::string> args = {"IN.BAS", "OUT.BAS"};
    // With no numbers nothing is added, so the defaults are tested with two arguments, not with an
    // empty third one.
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    const RunResult r = run(kRenum, args, dir.path());
    // Standard error is printed as well, since it tells why a run ended with another code.
    EXPECT_EQ(r.exit_code, exit_code) << c.what << "\n" << r.err;
    EXPECT_EQ(dir.read("OUT.BAS"), c.output) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(dir.read("IN.BAS"), c.input) << c.what << ": input changed";
  }
}

// Undefined lines and unclear ERL comparisons are only reported: the exit code stays 0, the
// closing text still appears, and other references in the same line are renumbered.
TEST(RenumRun, RenumbersAsTheTableSays) {
  // Already far past 255 characters, yet accepted: only a line that the new numbers push over the
  // limit is refused.
  const std::string long_text(70000, 'A');
  run_cases(
      {
          {"defaults",
           "5 GOTO 7\r\n6 PRINT\r\n7 GOTO 5\r\n",
           {},
           "10 GOTO 30\r\n20 PRINT\r\n30 GOTO 10\r\n\x1a",
           closing(3, 2)},
          {"new and step",
           "5 GOTO 7\r\n6 PRINT\r\n7 GOTO 5\r\n",
           {"1000,,5"},
           "1000 GOTO 1010\r\n1005 PRINT\r\n1010 GOTO 1000\r\n\x1a",
           closing(3, 2)},
          {"from old on",
           "5 GOTO 7\r\n6 PRINT\r\n7 GOTO 5\r\n",
           {"100,6"},
           "5 GOTO 110\r\n100 PRINT\r\n110 GOTO 5\r\n\x1a",
           closing(2, 1)},
          {"nothing changes",
           "10 GOTO 10\r\n",
           {},
           "10 GOTO 10\r\n\x1a",
           closing(0, 0)},
          {"un-numbered lines, LF line ends kept, no last line end",
           "PRINT 1\n GOSUB 100\n100 RETURN",
           {},
           "10 PRINT 1\n20 GOSUB 30\n30 RETURN",
           closing(3, 1)},
          {"blank lines vanish, tabs stay",
           "1 PRINT\t\"A\tB\"\r\n\r\n  \r\n2\tGOTO\t1\r\n",
           {},
           "10 PRINT\t\"A\tB\"\r\n20\tGOTO\t10\r\n\x1a",
           closing(2, 1)},
          {"the data end at ^Z",
           "1 PRINT\r\n\x1a"
           "2 PRINT\r\n",
           {},
           "10 PRINT\r\n\x1a",
           closing(1, 0)},
          {"empty program", "", {}, "\x1a", closing(0, 0)},
          {"a line of 70000 characters",
           "1 PRINT \"" + long_text + "\":GOTO 1\r\n",
           {},
           "10 PRINT \"" + long_text + "\":GOTO 10\r\n\x1a",
           closing(1, 1)},
          {"references to missing lines are reported, one a line",
           "1 GOTO 99\r\n2 ON X GOSUB 1, 98\r\n",
           {},
           "10 GOTO 99\r\n20 ON X GOSUB 10, 98\r\n\x1a",
           closing(2, 1),
           "\nUndefined line 99 in 10\nUndefined line 98 in 20\n"},
          {"ERL in parentheses and behind arithmetic that leaves it as it is",
           "10 X=1\r\n20 IF (ERL)=30 OR ERL+0=30 OR (ERL*1)>=(30) THEN 10\r\n"
           "30 IF 30=(ERL) OR ERL=30+0 THEN 10\r\n",
           {"1000,,10"},
           "1000 X=1\r\n1010 IF (ERL)=1020 OR ERL+0=1020 OR (ERL*1)>=(1020) "
           "THEN 1000\r\n1020 IF 1020=(ERL) OR ERL=1020+0 THEN 1000\r\n\x1a",
           closing(3, 7)},
          {"a comparison with ERL that cannot be read for sure is reported",
           "10 X=1\r\n20 IF ERL+10=30 THEN 10\r\n30 IF FN A(ERL)=30 THEN 99\r\n"
           "40 IF ERL=30 AND X MOD 10=30 THEN 10\r\n",
           {"1000,,10"},
           "1000 X=1\r\n1010 IF ERL+10=30 THEN 1000\r\n1020 IF FN A(ERL)=30 "
           "THEN 99\r\n1030 IF ERL=1020 AND X MOD 10=30 THEN 1000\r\n\x1a",
           closing(4, 3),
           "\nERL comparison not renumbered in 1010\nERL comparison not "
           "renumbered in 1020\nUndefined line 99 in 1020\n"},
          {"a line given a number gives up blanks to stay within 255",
           std::string(" PRINT \"") + std::string(244, 'A') + "\":END\r\n",
           {},
           std::string("10PRINT \"") + std::string(244, 'A') + "\":END\r\n\x1a",
           closing(1, 0)},
          {"escape bytes are shown, not sent",
           "1 GOTO 9\x1b[2J\r\n",
           {},
           "10 GOTO 9\x1b[2J\r\n\x1a",
           closing(1, 0),
           "\nUndefined line 9 in 10\n"},
      },
      0);
}

// Each refusal must come before anything is written, even when a late line causes it: "65520,,5"
// gives 65520 and 65525, and only the third line, at 65530, fails.
TEST(RenumRun, RefusesAndLeavesTheOutputAlone) {
  // Shared by the rows whose argument cannot be read as up to three numbers in range; a step of 0
  // is in range and has its own message.
  const std::string bad_numbers =
      "\nERROR - NEW, OLD AND STEP MUST BE NUMBERS FROM 0 TO 65529 - type "
      "'kv-renum --help' for info\n";
  // Three lines suffice for the range checks: "20,30" keeps 10 and 20, so a new number of 20 would
  // repeat the last line kept.
  const std::string program = "10 A\r\n20 B\r\n30 C\r\n";
  // The two long lines are exactly 255 characters: 17 + 238 for the REM line, which 10 in place of
  // 1 makes 256, and 9 + 238 + 8 for the other, which GOTO 10000 makes 259.
  run_cases(
      {
          {"not a number", program, {"A"}, kUntouched, "", bad_numbers},
          {"a sign", program, {"-10"}, kUntouched, "", bad_numbers},
          {"four fields", program, {"1,2,3,4"}, kUntouched, "", bad_numbers},
          {"past 65529", program, {"65530"}, kUntouched, "", bad_numbers},
          {"step 0",
           program,
           {"100,,0"},
           kUntouched,
           "",
           "\nERROR - STEP MUST NOT BE 0\n"},
          {"new not above the lines kept",
           program,
           {"20,30"},
           kUntouched,
           "",
           "\nERROR - NEW (20) MUST BE ABOVE 20, THE LAST LINE BEFORE OLD\n"},
          {"new numbers past 65529",
           program,
           {"65520,,5"},
           kUntouched,
           "",
           "\nERROR - NEW LINE NUMBERS WOULD PASS 65529 AT:\n30 C\n"},
          {"out of order",
           "10 A\r\n5 B\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:\n5 B\n"},
          {"repeated",
           "10 A\r\n10 B\x1b[2J\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - LINE NUMBERS OUT OF ORDER OR REPEATED AT:\n10 "
           "B^[[2J\n"},
          {"a line past 65529",
           "10 A\r\n65530 B\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - LINE NUMBER PAST 65529:\n65530 B\n"},
          {"a line that the new numbers make longer than BASIC loads",
           "1 PRINT \"OK\":REM " + std::string(238, 'X') + "\r\n2 GOTO 1\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - RENUMBERED LINE WOULD PASS 255 CHARACTERS, THE LONGEST "
           "BASIC LOADS - TRY A SMALLER NEW OR STEP:\n1 PRINT \"OK\":REM " +
               std::string(238, 'X') + "\n"},
          {"a line that keeps its number, made longer by a reference",
           "1 PRINT \"" + std::string(238, 'A') + "\":GOTO 2\r\n2 END\r\n",
           {"10000,2"},
           kUntouched,
           "",
           "\nERROR - RENUMBERED LINE WOULD PASS 255 CHARACTERS, THE LONGEST "
           "BASIC LOADS - TRY A SMALLER NEW OR STEP:\n1 PRINT \"" +
               std::string(238, 'A') + "\":GOTO 2\n"},
          {"tokenized program",
           "\xFF\x12\x34\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII "
           "FILE!\nTo write it as text, type: kv-list IN.BAS IN.TXT\n"},
          {"protected program",
           "\xFE\x12\x34\r\n",
           {},
           kUntouched,
           "",
           "\nERROR - PROTECTED PROGRAM - INPUT FILE MUST BE AN ASCII "
           "FILE!\n"},
      },
      1);
}

}  // namespace
}  // namespace kv::test
