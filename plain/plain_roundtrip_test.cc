// A program of our own through kv-plain and then kv-tally: every line that
// something refers to keeps its number, and nothing changes but what the
// options ask.  (Each expected program was also run in a BASIC interpreter
// and printed what the original prints.)  Below it, listings as others
// write them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace kv::test {
namespace {

const std::string kPlain = KV_PLAIN;
const std::string kTally = KV_TALLY;

// Lines referred to by GOTO, GOSUB lists, THEN, ELSE, RESTORE, ERL and
// RESUME, and the first lines at or above the ends of the ERL range test.
const int kReferenced[] = {70,  80,  90,  100, 130,  300,  400,
                           500, 600, 800, 900, 1000, 1010, 1020};

const std::string kProgram =
    "10 REM ** round trip of kv-plain and kv-tally **\n"
    "20 ON ERROR GOTO 900\n"
    "30 DIM A(5): RESTORE 800\n"
    "40 FOR I = 1 TO 5: READ A(I): NEXT I\n"
    "50 ON A(1) GOSUB 300,400, 500\n"
    "60 IF A(2) > 1 THEN 80 ELSE 70\n"
    "70 PRINT \"never\": REM not reached\n"
    "80 GOSUB 600 ' print the table\n"
    "90 X = 1 / 0\n"
    "100 PRINT \"after error\"\n"
    "110 IF X = 0 THEN GOTO 130\n"
    "120 PRINT \"X is\"; X\n"
    "130 PRINT \"REM is not a comment here\"\n"
    "135 GOSUB 1000\n"
    "140 END\n"
    "300 PRINT \"one\": RETURN\n"
    "400 PRINT \"two\"\n"
    "410 RETURN\n"
    "500 PRINT \"three\":RETURN\n"
    "600 FOR J = 1 TO 5\n"
    "610   PRINT A(J);\n"
    "620 NEXT J\n"
    "630 PRINT\n"
    "640 RETURN\n"
    "800 DATA 2, 3, 5, 7, 11: REM primes\n"
    "900 IF ERL = 90 THEN RESUME 100\n"
    "905 IF ERL >= 1005 AND ERL <= 1015 THEN PRINT \"NO LOG\": RESUME NEXT\n"
    "910 PRINT \"unexpected error\"; ERR; \"at\"; ERL: END\n"
    "1000 FOR K = 2 TO 0 STEP -1\n"
    "1010   PRINT LOG(K)\n"
    "1020 NEXT K\n"
    "1030 RETURN\n";

struct RoundTrip {
  std::string option_field;
  std::string numbered;  // kv-tally's output, LF for CR LF, without ^Z
};

// The program as it comes back with comments removed and the lines
// indented, and with RETURN reworked and the text trimmed.  What each
// option does alone is tested on kv-plain by itself (and under the
// interpreter by the referee); the property test below shows the numbers
// and texts kept under the options that leave the text as it is.

const RoundTrip kRoundTrips[] = {
    {"/C/I",
     "1   ON ERROR GOTO 900\n"
     "2   DIM A(5): RESTORE 800\n"
     "3   FOR I = 1 TO 5: READ A(I): NEXT I\n"
     "4   ON A(1) GOSUB 300,400, 500\n"
     "5   IF A(2) > 1 THEN 80 ELSE 70\n"
     "70 PRINT \"never\": \n"
     "80 GOSUB 600 \n"
     "90 X = 1 / 0\n"
     "100 PRINT \"after error\"\n"
     "101    IF X = 0 THEN GOTO 130\n"
     "102    PRINT \"X is\"; X\n"
     "130 PRINT \"REM is not a comment here\"\n"
     "131    GOSUB 1000\n"
     "132    END\n"
     "300 PRINT \"one\": RETURN\n"
     "400 PRINT \"two\"\n"
     "401    RETURN\n"
     "500 PRINT \"three\":RETURN\n"
     "600 FOR J = 1 TO 5\n"
     "601      PRINT A(J);\n"
     "602    NEXT J\n"
     "603    PRINT\n"
     "604    RETURN\n"
     "800 DATA 2, 3, 5, 7, 11: REM primes\n"
     "900 IF ERL = 90 THEN RESUME 100\n"
     "901    IF ERL >= 1005 AND ERL <= 1015 THEN PRINT \"NO LOG\": RESUME "
     "NEXT\n"
     "902    PRINT \"unexpected error\"; ERR; \"at\"; ERL: END\n"
     "1000 FOR K = 2 TO 0 STEP -1\n"
     "1010   PRINT LOG(K)\n"
     "1020 NEXT K\n"
     "1021     RETURN\n"},
    {"/C/R/T",
     "1 GOTO 10\n"
     "2 RETURN\n"
     "10 ON ERROR GOTO 900\n"
     "11 DIM A(5):RESTORE 800\n"
     "12 FOR I=1 TO 5:READ A(I):NEXT I\n"
     "13 ON A(1)GOSUB 300,400,500\n"
     "14 IF A(2)>1 THEN 80 ELSE 70\n"
     "70 PRINT \"never\":\n"
     "80 GOSUB 600 \n"
     "90 X=1/0\n"
     "100 PRINT \"after error\"\n"
     "101 IF X=0 THEN GOTO 130\n"
     "102 PRINT \"X is\";X\n"
     "130 PRINT \"REM is not a comment here\"\n"
     "131 GOSUB 1000\n"
     "132 END\n"
     "300 PRINT \"one\":GOTO 2\n"
     "400 PRINT \"two\"\n"
     "401 GOTO 2\n"
     "500 PRINT \"three\":GOTO 2\n"
     "600 FOR J=1 TO 5\n"
     "601 PRINT A(J);\n"
     "602 NEXT J\n"
     "603 PRINT\n"
     "604 GOTO 2\n"
     "800 DATA 2, 3, 5, 7, 11: REM primes\n"
     "900 IF ERL=90 THEN RESUME 100\n"
     "901 IF ERL>=1005 AND ERL<=1015 THEN PRINT \"NO LOG\":RESUME NEXT\n"
     "902 PRINT \"unexpected error\";ERR;\"at\";ERL:END\n"
     "1000 FOR K=2 TO 0 STEP-1\n"
     "1010 PRINT LOG(K)\n"
     "1020 NEXT K\n"
     "1021 GOTO 2\n"},
};

// kv-tally's output of kv-plain's output of the program.
std::string round_trip(const std::string& option_field) {
  ScratchDir dir;
  dir.write("PROG.BAS", dos_text(kProgram));
  std::vector<std::string> args = {"PROG.BAS", "PLAIN.BAS"};
  if (!option_field.empty()) args.push_back(option_field);
  RunResult r = run(kPlain, args, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = run(kTally, {"PLAIN.BAS", "TALLY.BAS"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return dir.read("TALLY.BAS");
}

// Line number to the text behind it.
std::map<int, std::string> lines_of(const std::string& program) {
  std::map<int, std::string> lines;
  std::istringstream in(program);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t blank = line.find(' ');
    lines[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
  }
  return lines;
}

TEST(PlainRoundTrip, EachOptionSetGivesTheExpectedProgram) {
  for (const RoundTrip& trip : kRoundTrips) {
    SCOPED_TRACE(trip.option_field);
    EXPECT_EQ(round_trip(trip.option_field), dos_text(trip.numbered) + "\x1a");
  }
}

TEST(PlainRoundTrip, ReferencedLinesKeepNumberAndText) {
  const std::map<int, std::string> original = lines_of(kProgram);
  for (const char* field : {"", "/I", "/L"}) {
    SCOPED_TRACE(field);
    std::string numbered = round_trip(field);
    std::erase(numbered, '\r');
    std::erase(numbered, '\x1a');
    const std::map<int, std::string> lines = lines_of(numbered);
    for (int line : kReferenced) {
      ASSERT_TRUE(lines.contains(line)) << line;
      EXPECT_EQ(lines.at(line), original.at(line));
    }
    // Every other line keeps its text and its place.
    ASSERT_EQ(lines.size(), original.size());
    auto it = lines.begin();
    for (const auto& [number, text] : original) {
      const std::size_t text_at = it->second.find_first_not_of(' ');
      EXPECT_EQ(it->second.substr(text_at),
                text.substr(text.find_first_not_of(' ')));
      ++it;
    }
  }
}

// Listings as others write them, and the faults they showed, through
// kv-plain and then kv-tally: each case broke the program it comes from
// before its mend, but the two marked as guards, which show what stays as
// it was.  (tests/programs/ runs programs of each kind under the
// interpreter.)
struct ChainCase {
  const char* what;
  const char* option_field;  // empty: none
  std::string input;
  std::string plain;  // kv-plain's output, before the end marker
  std::string tally;  // kv-tally's output of it
};

const std::string kLongText(244, '=');

const ChainCase kCases[] = {
    {"GO TO and GO SUB are jumps", "",
     "10 GO TO 30\n20 PRINT 1\n30 GO SUB 50\n40 ON X GO  TO 20, 50\n"
     "50 RETURN\n",
     " GO TO 30\n20 PRINT 1\n30 GO SUB 50\n ON X GO  TO 20, 50\n50 RETURN\n",
     "1 GO TO 30\n20 PRINT 1\n30 GO SUB 50\n31 ON X GO  TO 20, 50\n"
     "50 RETURN\n"},
    {"line numbers after blanks", "", " 10 GOSUB 30\n  20 END\n\t30 RETURN\n",
     " GOSUB 30\n END\n 30 RETURN\n", "1 GOSUB 30\n2 END\n 30 RETURN\n"},
    {"line numbers after blanks, indented", "/I",
     " 10 GOSUB 30\n  20 END\n 30 RETURN\n",
     "    GOSUB 30\n     END\n 30 RETURN\n",
     "1    GOSUB 30\n2     END\n 30 RETURN\n"},
    {"a number run into its statement", "",
     "10A=5 :PRINT A\n20GOTO 40\n30 END\n40PRINT A\n",
     "A=5 :PRINT A\nGOTO 40\n END\n40PRINT A\n",
     "1 A=5 :PRINT A\n2 GOTO 40\n3 END\n40PRINT A\n"},
    {"a comment run into its number", "/C", "10REM NOTE\n20 X=1\n", " X=1\n",
     "1 X=1\n"},
    {"/T keeps a line run into its number", "/C/T", "10 GOTO 20\n20CLS : X=1\n",
     "GOTO 20\n20CLS:X=1\n", "1 GOTO 20\n20CLS:X=1\n"},
    {"the start line of CHAIN", "",
     "10 CHAIN MERGE \"OVL\",30\n20 CHAIN \"NEXT\", 40, ALL\n30 END\n"
     "40 END\n",
     " CHAIN MERGE \"OVL\",30\n CHAIN \"NEXT\", 40, ALL\n30 END\n40 END\n",
     "1 CHAIN MERGE \"OVL\",30\n2 CHAIN \"NEXT\", 40, ALL\n30 END\n40 END\n"},
    {"a DELETE range keeps its lines inside", "",
     "10 DELETE 150-250\n100 A\n160 B\n240 C\n250 D\n300 E\n",
     " DELETE 150-250\n A\n160 B\n C\n250 D\n300 E\n",
     "1 DELETE 150-250\n2 A\n160 B\n161 C\n250 D\n300 E\n"},
    {"open DELETE ranges", "",
     "10 DELETE -150\n20 DELETE 300-\n100 A\n160 B\n300 C\n310 D\n",
     " DELETE -150\n DELETE 300-\n A\n160 B\n300 C\n D\n",
     "1 DELETE -150\n2 DELETE 300-\n3 A\n160 B\n300 C\n301 D\n"},
    {"lines of blanks are dropped", "", "10 PRINT 1\n   \n\t\n20 END\n ",
     " PRINT 1\n END\n", "1 PRINT 1\n2 END\n"},
    {"a line that begins with a carriage return", "",
     "10 GOTO 30\n\rPRINT 1\n\r30 END\n", " GOTO 30\nPRINT 1\n30 END\n",
     "1 GOTO 30\n2 PRINT 1\n30 END\n"},
    {"a program that begins at line 0", "", "0 REM TITLE\n10 ON ERROR GOTO 0\n",
     "0 REM TITLE\n ON ERROR GOTO 0\n", "0 REM TITLE\n1 ON ERROR GOTO 0\n"},
    {"REMARK and REM1 are names", "/C",
     "10 REMARK=5:PRINT REMARK\n20 REM1=2:REM.X=3\n30 REM$ X\n",
     " REMARK=5:PRINT REMARK\n REM1=2:REM.X=3\n",
     "1 REMARK=5:PRINT REMARK\n2 REM1=2:REM.X=3\n"},
    {"guard: REM run into a digit is scanned like any statement", "",
     "10 REM1=1:GOTO 30\n20 END\n30 END\n", " REM1=1:GOTO 30\n END\n30 END\n",
     "1 REM1=1:GOTO 30\n2 END\n30 END\n"},
    // "20 PRINT" and its text are 255 characters, the interpreter's limit.
    {"/I leaves a line of 255 characters within the limit", "/I",
     "10 PRINT 1\n20 PRINT \"" + kLongText + "\"\n",
     "   PRINT 1\n   PRINT \"" + kLongText + "\"\n",
     "1   PRINT 1\n2  PRINT \"" + kLongText + "\"\n"},
    {"guard: /I keeps the indentation where there is room", "/I",
     "10 PRINT 1\n20 PRINT \"SHORT\"\n", "   PRINT 1\n   PRINT \"SHORT\"\n",
     "1   PRINT 1\n2   PRINT \"SHORT\"\n"},
};

TEST(PlainListing, ChainsKeepWhatTheInterpreterReads) {
  for (const ChainCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("IN.BAS", dos_text(c.input));
    std::vector<std::string> args = {"IN.BAS", "PLAIN.BAS"};
    if (*c.option_field) args.push_back(c.option_field);
    RunResult r = run(kPlain, args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("PLAIN.BAS"), dos_text(c.plain) + "\x1a");
    r = run(kTally, {"PLAIN.BAS", "TALLY.BAS"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("TALLY.BAS"), dos_text(c.tally) + "\x1a");
  }
}

}  // namespace
}  // namespace kv::test
