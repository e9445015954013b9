#include "plain/passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plain/memory_io.h"

namespace kv::plain {
namespace {

// The output of both passes over a program, or the error's name.
std::string plain_text(const std::vector<std::string>& records,
                       const Options& options = {}) {
  MemoryIo io(records);
  const PassResult result = run_passes(io, options);
  switch (result.error) {
    case PassError::kNone:
      return io.output;
    case PassError::kBinarySource:
      return "<binary>";
    case PassError::kProtectedSource:
      return "<protected>";
    case PassError::kInvalidLineNumber:
      return "<invalid line number: " + result.record + ">";
    case PassError::kOutOfOrder:
      return "<out of order: " + result.record + ">";
    case PassError::kStartingLineNumber:
      return "<starting line number>";
    case PassError::kCantReopen:
      return "<reopen>";
    case PassError::kCantRead:
      return "<read>";
    case PassError::kCantWrite:
      return "<write>";
    case PassError::kLowerCaseLineLost:
      return "<line lost to lower case: " + result.record + ">";
  }
  return "<?>";
}

// One program and what must become of it. Adding a case needs no new code, since the loop in the
// test takes the whole table.
struct RemovalCase {
  const char* name;
  // One string for each record, with its line end included. A last record may lack the line end,
  // as in "20 END".
  std::vector<std::string> in;
  // Either the full output or one of the bracketed error texts of plain_text, where the offending
  // record stands with its own line end: "<out of order: 15 C\n>".
  const char* out;
};

const RemovalCase kRemovalCases[] = {
    {"only referenced lines keep their numbers",
     {"10 GOSUB 30\n", "20 END\n", "30 PRINT X\n", "40 RETURN\n"},
     " GOSUB 30\n END\n30 PRINT X\n RETURN\n"},
    {"a keyword in a string keeps a number",
     {"10 PRINT \"GOTO 20\"\n", "20 END\n"},
     " PRINT \"GOTO 20\"\n20 END\n"},
    {"comment and DATA lines are still written",
     {"10 REM GOTO 20\n", "20 DATA 1\n", "30 ' x\n"},
     " REM GOTO 20\n DATA 1\n ' x\n"},
    {"empty records vanish",
     {"10 GOTO 10\n", "\n", "\r\n", "20 END"},
     "10 GOTO 10\n END"},
    {"records of blanks vanish: numbered, they would delete a line",
     {"10 GOTO 10\n", "   \n", " \t\n", "20 END\n", "  "},
     "10 GOTO 10\n END\n"},
    {"the text behind a leading carriage return is a record",
     {"10 GOTO 30\n", "\rX=1\n", "\r\r30 END\n", "\r40 PRINT\n"},
     " GOTO 30\nX=1\n30 END\n PRINT\n"},
    {"indented records are written whole",
     {"10 GOTO 10\n", "   PRINT 1\n"},
     "10 GOTO 10\n   PRINT 1\n"},
    {"records without a number are written whole",
     {"PRINT X\n", "CLS\n", "10 GOTO 0\n"},
     "PRINT X\nCLS\n GOTO 0\n"},
    {"a number alone is written unchanged",
     {"100\n", "110 END\n"},
     "100\n END\n"},
    {"99999 is an ordinary line number",
     {"10 GOTO 99999\n", "99998 END\n", "99999 END\n"},
     " GOTO 99999\n END\n99999 END\n"},
    {"tabs become blanks",
     {"10\tGOTO 10\n", "20 PRINT\t1\n"},
     "10 GOTO 10\n PRINT 1\n"},
    {"a tab in the last record only becomes a blank too",
     {"10 GOTO 30\n", "20 PRINT 1\n", "30 PRINT\t2\n"},
     " GOTO 30\n PRINT 1\n30 PRINT 2\n"},
    {"a tab behind a number alone becomes a blank",
     {"10 GOTO 20\n", "20\t\n", "30 END\n"},
     " GOTO 20\n20 \n END\n"},
    {"tabs in string literals stay",
     {"10\tPRINT \"A\tB\"\t;\"C\n"},
     " PRINT \"A\tB\" ;\"C\n"},
    {"tabs in an unclosed string literal stay",
     {"10\tPRINT \"A\tB\n"},
     " PRINT \"A\tB\n"},
    {"the first line at or above an ERL threshold keeps its number",
     {"10 ON ERROR GOTO 100\n", "20 X=LOG(0)\n", "30 Y=1\n", "40 END\n",
      "100 IF ERL >= 15 AND ERL <= 30 THEN RESUME NEXT\n",
      "110 IF 40 = ERL THEN END\n"},
     " ON ERROR GOTO 100\n20 X=LOG(0)\n Y=1\n40 END\n"
     "100 IF ERL >= 15 AND ERL <= 30 THEN RESUME NEXT\n"
     " IF 40 = ERL THEN END\n"},
    {"a referred line takes the threshold it reaches",
     {"5 IF ERL = 20 THEN 20\n", "20 END\n", "30 END\n"},
     " IF ERL = 20 THEN 20\n20 END\n END\n"},
    {"a line number alone takes no threshold",
     {"5 IF ERL > 10 THEN STOP\n", "11\n", "12 END\n"},
     " IF ERL > 10 THEN STOP\n11\n12 END\n"},
    {"the line end of the last record is not added", {"10 END"}, " END"},
    {"a tokenized first record is refused", {"\xFF\x12\x34\n"}, "<binary>"},
    {"records skipped before the first processed one are tested too",
     {"\n", "100\n", "\xFF\n"},
     "<binary>"},
    {"later records are not tested", {"10 END\n", "\xFF\n"}, " END\n\xFF\n"},
    {"a protected first record is refused", {"\xFE\x12\x34\n"}, "<protected>"},
    {"a protected record skipped before the first processed one",
     {"\n", "  \n", "\xFE\n"},
     "<protected>"},
    {"a later protected mark is text", {"10 END\n", "\xFE\n"}, " END\n\xFE\n"},
    {"six characters before the first blank",
     {"10 END\n", "123456 PRINT\n"},
     "<invalid line number: 123456 PRINT\n>"},
    {"a long first word of an unnumbered record is no number",
     {"PRINTX Y\n"},
     "PRINTX Y\n"},
    {"five characters are a field", {"12345 END\n"}, " END\n"},
    {"six digits after blanks",
     {" 123456 END\n"},
     "<invalid line number:  123456 END\n>"},
    {"a number ends at its last digit",
     {"10A=5 :PRINT A\n", "20GOTO 10\n", "30 END\n"},
     "10A=5 :PRINT A\nGOTO 10\n END\n"},
    {"blanks in front of a number leave it a number",
     {" 10 GOTO 30\n", "  20 END\n", "   30 END\n"},
     " GOTO 30\n END\n   30 END\n"},
    {"a number with blanks behind it is a number alone",
     {"10 GOTO 10\n", "20  \n", " 30\n"},
     "10 GOTO 10\n20  \n 30\n"},
    {"numbers must rise",
     {"10 A\n", "20 B\n", "15 C\n"},
     "<out of order: 15 C\n>"},
    {"a number may not come twice",
     {"10 A\n", "10 B\n"},
     "<out of order: 10 B\n>"},
    {"line 0 may come first", {"0 REM\n", "10 GOTO 0\n"}, "0 REM\n GOTO 0\n"},
    {"a number alone deletes, and takes no place in the order",
     {"10 A\n", "5\n", "20 B\n"},
     " A\n5\n B\n"},
    // Blanks between digits count for nothing, as the interpreter reads
    // them.
    {"ON X GOTO 40, 30 50 goes to 40 and 3050",
     {"10 ON X GOTO 40, 30 50\n", "30 END\n", "40 END\n", "50 END\n",
      "3050 END\n"},
     " ON X GOTO 40, 30 50\n END\n40 END\n END\n3050 END\n"},
    {"GOTO 1 0 0 goes to 100",
     {"1 GOTO 1 0 0\n", "10 END\n", "100 END\n"},
     " GOTO 1 0 0\n END\n100 END\n"},
    // A later numbering must not give the missing number to a line that
    // the stray jump would then reach.
    {"the first line above a missing target keeps its number",
     {"10 ON ERROR GOTO 900\n", "20 GOSUB 21:IF 1 THEN 22\n", "21 RETURN\n",
      "23 PRINT \"STRAY\"\n", "24 END\n", "900 RESUME 24\n"},
     " ON ERROR GOTO 900\n GOSUB 21:IF 1 THEN 22\n21 RETURN\n"
     "23 PRINT \"STRAY\"\n24 END\n900 RESUME 24\n"},
    {"a missing number in a string or a comment is no jump",
     {"10 PRINT \"GOTO 15\" ' GOSUB 16\n", "20 END\n"},
     " PRINT \"GOTO 15\" ' GOSUB 16\n END\n"},
    {"and the first above a number ERL is to equal",
     {"10 ON ERROR GOTO 100\n", "20 X=1\n", "30 Y=1\n",
      "100 IF ERL = 25 THEN RESUME NEXT\n"},
     " ON ERROR GOTO 100\n X=1\n30 Y=1\n100 IF ERL = 25 THEN RESUME NEXT\n"},
    {"no line is held for ON ERROR GOTO 0 and RESUME 0, nor GOTO 0",
     {"10 ON ERROR GOTO 0\n", "20 RESUME 0\n", "30 GOTO 0\n"},
     " ON ERROR GOTO 0\n RESUME 0\n GOTO 0\n"},
    {"a target behind a number alone has its number",
     {"10 GOTO 20\n", "20\n", "30 END\n"},
     " GOTO 20\n20\n END\n"},
    // ERL in parentheses and behind arithmetic that leaves it as it is is
    // compared with 30 as plainly as ERL = 30.
    {"numbers compared with ERL in parentheses and behind + 0",
     {"10 ON ERROR GOTO 100\n", "20 X=1\n", "30 Y=1\n", "40 Z=1\n", "50 END\n",
      "100 IF (ERL)=20 OR ERL+0=30 OR (40)=(ERL) THEN RESUME NEXT\n"},
     " ON ERROR GOTO 100\n20 X=1\n30 Y=1\n40 Z=1\n END\n"
     "100 IF (ERL)=20 OR ERL+0=30 OR (40)=(ERL) THEN RESUME NEXT\n"},
    {"an ordering comparison in parentheses gives its threshold",
     {"10 ON ERROR GOTO 100\n", "20 X=1\n", "25 Y=1\n", "30 Z=1\n",
      "100 IF (ERL) > (20) THEN RESUME NEXT\n"},
     " ON ERROR GOTO 100\n X=1\n25 Y=1\n Z=1\n"
     "100 IF (ERL) > (20) THEN RESUME NEXT\n"},
    // Where the form cannot be read for sure, every number of the
    // comparison may be a line: each keeps its number.
    {"the numbers of a comparison with ERL not read for sure",
     {"10 ON ERROR GOTO 100\n", "20 X=1\n", "30 Y=1\n", "40 Z=1\n",
      "100 IF ERL - 30 = 0 OR ABS(ERL) = 40 THEN RESUME NEXT\n"},
     " ON ERROR GOTO 100\n X=1\n30 Y=1\n40 Z=1\n"
     "100 IF ERL - 30 = 0 OR ABS(ERL) = 40 THEN RESUME NEXT\n"},
};

TEST(NumberRemoval, TableOfPrograms) {
  for (const RemovalCase& c : kRemovalCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain_text(c.in), c.out);
  }
}

// Each digit removed gives one blank, so the statement stays in its column. "100 PRINT X" gets
// three blanks for the digits and keeps the one behind them, four in all; with two blanks in front
// it comes to six. "110A=1" has no blank of its own and gets just three. The GOTO lines name
// themselves and so keep their numbers.
TEST(NumberRemoval, IndentBlanksTheNumber) {
  Options indent;
  indent.indent_lines = true;
  EXPECT_EQ(plain_text({"100 PRINT X\n", "110 GOTO 110\n"}, indent),
            "    PRINT X\n110 GOTO 110\n");
  EXPECT_EQ(
      plain_text({"  100 PRINT X\n", "110A=1\n", "120 GOTO 120\n"}, indent),
      "      PRINT X\n   A=1\n120 GOTO 120\n");
}

// Without /L the jump is not seen, and its line would lose its number:
// refused, where /L keeps it.
TEST(NumberRemoval, LowercaseScanKeepsNumbersAndCase) {
  const std::vector<std::string> program = {"10 gosub 30\n", "20 end\n",
                                            "30 return\n"};
  EXPECT_EQ(plain_text(program), "<line lost to lower case: 30>");
  Options lower;
  lower.lowercase_scan = true;
  EXPECT_EQ(plain_text(program, lower), " gosub 30\n end\n30 return\n");
}

// Without /L, a line that a keyword in lower case refers to, in code and
// as /L reads its numbers, must keep its number by the references in
// capitals, or the run is refused naming the first such line; a line that
// keeps it anyway, or a number that names no line, leaves the warning.
TEST(RunPasses, RefusesALineThatALowerCaseKeywordNeedsAndWouldLose) {
  struct Case {
    const char* what;
    std::vector<std::string> program;
    std::string result;  // the output, or the refusal
  };
  const std::string lost = "<line lost to lower case: ";
  const Case cases[] = {
      {"a gosub", {"10 gosub 100\n", "20 END\n", "100 RETURN\n"},
       lost + "100>"},
      {"kept by a GOSUB too",
       {"10 gosub 100\n", "20 GOSUB 100\n", "100 RETURN\n"},
       " gosub 100\n GOSUB 100\n100 RETURN\n"},
      {"a line that does not exist", {"10 goto 200\n", "100 END\n"},
       " goto 200\n END\n"},
      // As for a jump in capitals to a missing line, the first line past
      // its number keeps its number, so that no line takes it.
      {"the first line past one that does not exist",
       {"10 goto 25\n", "20 END\n", "30 END\n"}, lost + "30>"},
      {"the same in capitals", {"10 GOTO 25\n", "20 END\n", "30 END\n"},
       " GOTO 25\n END\n30 END\n"},
      {"the first in the program's order",
       {"10 ON X gosub 200, 100\n", "100 END\n", "200 END\n"},
       lost + "100>"},
      {"run into its number", {"10 goto100\n", "100 END\n"}, lost + "100>"},
      {"behind tabs and without a number of its own",
       {"10 PRINT\n", "\tif x then\t10\n"}, lost + "10>"},
      {"behind a jump written apart", {"10 go to 20\n", "20 END\n"},
       lost + "20>"},
      {"a DELETE range", {"10 delete 30-40\n", "20 END\n", "35 END\n",
                          "50 END\n"},
       lost + "35>"},
      {"an ERL comparison",
       {"10 ON ERROR GOTO 90\n", "20 IF erl = 35 THEN 30\n", "30 END\n",
        "40 END\n", "90 RESUME NEXT\n"},
       lost + "40>"},
      {"an ERL comparison kept by one in capitals",
       {"10 ON ERROR GOTO 90\n", "20 IF erl = 35 OR ERL = 35 THEN 30\n",
        "30 END\n", "40 END\n", "90 RESUME NEXT\n"},
       " ON ERROR GOTO 90\n IF erl = 35 OR ERL = 35 THEN 30\n30 END\n"
       "40 END\n90 RESUME NEXT\n"},
      {"in a string, a comment and DATA",
       {"10 PRINT \"goto 20\" ' gosub 30\n", "20 DATA gosub 30\n",
        "30 END\n"},
       " PRINT \"goto 20\" ' gosub 30\n DATA gosub 30\n END\n"},
      {"a listing command", {"10 list 20\n", "20 END\n"},
       " list 20\n END\n"},
      {"a number alone is no line", {"10 goto 20\n", "20\n"},
       " goto 20\n20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plain_text(c.program), c.result);
    Options lower;
    lower.lowercase_scan = true;
    EXPECT_EQ(plain_text(c.program, lower).find(lost), std::string::npos);
  }
}

// The check reads the input once more, before pass 2 writes anything.
TEST(RunPasses, ARefusalForLowerCaseWritesNothing) {
  MemoryIo io({"10 gosub 100\n", "20 END\n", "100 RETURN\n"});
  const PassResult result = run_passes(io, {});
  EXPECT_EQ(result.error, PassError::kLowerCaseLineLost);
  EXPECT_EQ(result.record, "100");
  EXPECT_EQ(io.output, "");
  EXPECT_EQ(io.reopened, 1);
  EXPECT_EQ(io.pass_one_ended, 0);
  MemoryIo unread({"10 gosub 100\n", "100 RETURN\n"});
  unread.reopen_succeeds = false;
  EXPECT_EQ(run_passes(unread, {}).error, PassError::kCantReopen);
}

// Without /L, pass 1 keeps the first record, as it was read, that holds a
// keyword in lower case in its code: in records the scan reads whole and
// in those it reads in part or not at all (tabs, carriage returns in
// front, DATA or a comment first).
TEST(RunPasses, KeepsTheFirstRecordWithAKeywordInLowerCase) {
  struct Case {
    const char* what;
    std::vector<std::string> program;
    std::string found;
  };
  const Case cases[] = {
      {"none", {"10 GOTO 20\n", "20 print x\n"}, ""},
      {"the first of two",
       {"10 END\n", "20 goto 10\n", "30 GOSUB 10\n", "40 Gosub 10\n"},
       "20 goto 10\n"},
      {"un-numbered", {"10 END\n", "  then 10\n"}, "  then 10\n"},
      {"GO TO apart", {"10 ON X go to 10\n"}, "10 ON X go to 10\n"},
      {"a tab", {"10 X=1\n", "20\tgoto\t10\n"}, "20\tgoto\t10\n"},
      {"a tab in a string",
       {"10 PRINT \"\t\":goto 10\n"},
       "10 PRINT \"\t\":goto 10\n"},
      {"carriage returns in front", {"\r\r10 gosub 10\n"}, "\r\r10 gosub 10\n"},
      {"behind DATA", {"10 DATA goto 1:run 10\n"}, "10 DATA goto 1:run 10\n"},
      {"in DATA items", {"10 DATA goto 10\n"}, ""},
      {"behind a quoted colon in DATA",
       {"10 DATA \"a:b\",goto\n", "20 DATA \"a:b\":goto 10\n"},
       "20 DATA \"a:b\":goto 10\n"},
      {"behind a comment first",
       {"10 REM x: goto 10\n", "20 ' x: gosub 10\n"},
       ""},
      {"in a string", {"10 PRINT \"goto 10\"\n"}, ""},
      {"in a comment", {"10 X=1 ' goto 10\n", "20 REM gosub 10\n"}, ""},
      {"in a longer name", {"10 gotox=1:xgoto=2\n"}, ""},
      {"a listing command", {"10 list 10\n"}, ""},
      {"a number alone", {"10 GOTO 20\n", "20\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryIo io(c.program);
    PassOneFindings found;
    EXPECT_EQ(pass_one(io, {}, found).lower_case_record, c.found);
    MemoryIo seen(c.program);
    Options lower;
    lower.lowercase_scan = true;
    EXPECT_EQ(run_passes(seen, lower).lower_case_record, "");
  }
}

// Each reference of code to a line that does not exist is reported, in
// kv-renum's words; a number in a string, a 0 that names no line and a
// boundary that ERL is compared with by < or > are none, and so is what
// LIST and EDIT show or a keyword in lower case (without /L) names, even
// in a line that jumps to a missing line besides.
// Batches of two records find a line in another batch as one batch does.
TEST(RunPasses, ReportsEachReferenceToAMissingLine) {
  const std::vector<std::string> program = {
      "10 ON ERROR GOTO 0:GOSUB 90\n",
      "20 IF 1 THEN 22 ELSE GOSUB 2 5\n",
      "21 PRINT \"GOTO 23\":RESUME 0\n",
      "  GOTO 22 ' GOTO 24\n",
      "30 IF ERL = 425 OR ERL > 426 OR 427 = ERL THEN GOTO 0\n",
      "40 GOTO 20\n",
      "50 GOTO 96:EDIT 97:LIST 97-98:gosub 97\n",
      "55 GOTO 97\n",
      "90 RETURN 10\n",
  };
  const std::vector<std::string> expected = {
      "Undefined line 22 in 20",
      "Undefined line 25 in 20",
      "Undefined line 22 in a line without a number after 21",
      "Undefined line 425 in 30",
      "Undefined line 427 in 30",
      "Undefined line 0 in 30",
      "Undefined line 96 in 50",
      "Undefined line 97 in 55",
  };
  for (const std::size_t most_records : {std::size_t{4096}, std::size_t{2}}) {
    BatchShape shape;
    shape.most_records = most_records;
    MemoryIo io(program);
    const PassResult result = run_passes(io, {}, shape);
    EXPECT_EQ(result.error, PassError::kNone);
    EXPECT_EQ(result.undefined, expected) << most_records;
  }
  MemoryIo whole({"10 GOTO 20\n", "20 GOTO 10\n"});
  EXPECT_TRUE(run_passes(whole, {}).undefined.empty());
}

TEST(RunPasses, ShowsEachFieldOnItsPassRow) {
  MemoryIo io({"10 GOTO 20\n", "  X=1\n", "20 END\n"});
  ASSERT_EQ(run_passes(io, {}).error, PassError::kNone);
  // Pass number and number field, in the order shown. The record "  X=1" has no number and so adds
  // no entry in either pass.
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "10"}, {1, "20"}, {2, "10"}, {2, "20"}};
  EXPECT_EQ(io.shown, expected);
  EXPECT_EQ(io.pass_one_ended, 1);
  EXPECT_EQ(io.reopened, 1);
}

// The faulty record comes second. Pass 1 reads the whole program before pass 2 writes, so even the
// good first record must not reach the output.
TEST(RunPasses, ErrorsStopBeforeAnythingIsWritten) {
  MemoryIo io({"10 END\n", "1234567 X\n"});
  EXPECT_EQ(run_passes(io, {}).error, PassError::kInvalidLineNumber);
  EXPECT_EQ(io.output, "");
  EXPECT_EQ(io.reopened, 0);
}

TEST(RunPasses, FailedReopenIsReported) {
  MemoryIo io({"10 END\n"});
  io.reopen_succeeds = false;
  EXPECT_EQ(run_passes(io, {}).error, PassError::kCantReopen);
  EXPECT_EQ(io.output, "");
}

TEST(RunPasses, ReadErrorIsReportedNotTakenForTheEnd) {
  MemoryIo io({"10 GOTO 30\n", "20 END\n", "30 END\n"});
  // The failure comes while pass 1 is still reading. Taken for the end of input, it would let pass
  // 2 run with references from only part of the program and write a shortened listing; the zero
  // count of reopenings shows that pass 2 never began.
  io.fail_at = 2;
  EXPECT_EQ(run_passes(io, {}).error, PassError::kCantRead);
  EXPECT_EQ(io.reopened, 0);
  EXPECT_EQ(io.output, "");
}

TEST(RunPasses, FailedWriteIsReported) {
  MemoryIo io({"10 END\n", "20 END\n", "30 END\n"});
  // One write succeeds and the next fails. What was written before the failure stays in the
  // output, so a caller can't take an error to mean that nothing was written.
  io.writes_left = 1;
  EXPECT_EQ(run_passes(io, {}).error, PassError::kCantWrite);
  EXPECT_EQ(io.output, " END\n");
}

TEST(RunPasses, FailedWriteOfARecordWithoutANumberIsReported) {
  MemoryIo io({"10 END\n", "  X=1\n", "Y=2\n"});
  // Enough for the numbered record and the first one without a number. The write that fails is
  // then that of "Y=2", a record without a number.
  io.writes_left = 2;
  EXPECT_EQ(run_passes(io, {}).error, PassError::kCantWrite);
  EXPECT_EQ(io.output, " END\n  X=1\n");
}

// Pass 2 writes the records that pass 1 found to hold no number as it
// reads them: under every option it must write what a look at each record
// gives (pass 2 without pass 1's findings).
TEST(RunPasses, RecordsWithoutANumberComeOutAsALookAtEachGives) {
  const std::vector<std::vector<std::string>> programs = {
      {"10 GOSUB 30 : IF X THEN 20\n", "PRINT 1 ' x\n",
       "\r\r X = 1 : RETURN\n", "\n",
       " \t\n", "20 END\n", "30 PRINT \"A\tB\" : RETURN\n", "\tREM x\n",
       "40\n", "goto 20\n", "RETURN"},
      {"\tPRINT:GOTO 20\n", "10 GOTO 10\n", std::string("\0 x\n", 4),
       "\r\n", "  REM\n", "20 IF ERL = 30 THEN 10 ELSE 40\n", "  END\n"},
  };
  for (const auto& program : programs) {
    for (unsigned set = 0; set < 16; ++set) {
      Options options;
      options.lowercase_scan = (set & 1) != 0;
      options.indent_lines = (set & 2) != 0;
      options.remove_comments = (set & 4) != 0;
      options.rework_returns = (set & 8) != 0;
      MemoryIo both(program);
      const PassError error = run_passes(both, options).error;
      MemoryIo each(program);
      ScanState state;
      std::string first_line;
      ASSERT_EQ(pass_one(each, options, state, first_line).error, error);
      if (error != PassError::kNone) continue;
      each.reopen_input();
      ASSERT_EQ(pass_two(each, options, state.references, first_line,
                         state.tabs_seen)
                    .error,
                PassError::kNone);
      EXPECT_EQ(both.output, each.output) << "options " << set;
    }
  }
}

}  // namespace
}  // namespace kv::plain
