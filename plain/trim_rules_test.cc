#include "plain/trim_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kv::plain {
namespace {

struct TrimCase {
  const char* what;
  std::string record;
  std::string trimmed;
};

const TrimCase kTrimCases[] = {
    {"blanks at a separator go", "10 PRINT A , B\n", "10 PRINT A,B\n"},
    {"leading blanks go", " X = Y + 1\n", "X=Y+1\n"},
    {"a run of blanks becomes one", "PRINT   A\n", "PRINT A\n"},
    {"a string literal keeps its blanks", "PRINT \"A  , B\" ; C\n",
     "PRINT \"A  , B\";C\n"},
    {"an unclosed string keeps the rest of the record", "PRINT \"A  , B\n",
     "PRINT \"A  , B\n"},
    {"a closing quote is squeezed like any character", "A$ = \"X\"  +  \"Y\"\n",
     "A$=\"X\"+\"Y\"\n"},
    {"comments are squeezed", "20 REM  see , below\n", "20 REM see,below\n"},
    {"a first DATA statement keeps the record", "100 DATA A  B, C\n",
     "100 DATA A  B, C\n"},
    {"the DATA test ignores case", "100 data a  b\n", "100 data a  b\n"},
    {"DATA first in a record without number", "  DATA  1 ,  2\n",
     "DATA  1 ,  2\n"},
    // A DATA statement that is not first keeps its items too: the
    // interpreter reads `X  Y` with both blanks, so squeezing them would
    // change what READ gets.  (Squeezed to DATA A,B before this rule.)
    {"a later DATA statement keeps its items", "100 PRINT 1:DATA A , B\n",
     "100 PRINT 1:DATA A , B\n"},
    {"only the DATA statement keeps its blanks",
     "100 PRINT  1 :  DATA X  Y :  PRINT  2\n",
     "100 PRINT 1:DATA X  Y :PRINT 2\n"},
    {"a DATA statement in lower case", "100 print 1: data x  y\n",
     "100 print 1:data x  y\n"},
    {"DATA inside a string literal is no statement", "PRINT \"A:DATA\" ,  X\n",
     "PRINT \"A:DATA\",X\n"},
    {"a colon in a DATA string does not end the statement",
     "10 X=1:DATA \"A:B\",  C  D : Y = 2\n",
     "10 X=1:DATA \"A:B\",  C  D :Y=2\n"},
    {"one blank stays before the line end", "PRINT X  \n", "PRINT X \n"},
    {"trailing blanks of a last record without line end go", "PRINT X  ",
     "PRINT X"},
    // An unclosed literal ends with the line; its blanks are its value.
    {"an unclosed string keeps its trailing blanks", "A$=\"X   ", "A$=\"X   "},
    {"a record of blanks and a line end", "   \n", "\n"},
    {"a record of blanks only", "   ", " "},
    // The re-numberer reads a numbered record by the blank behind its
    // number.  (Squeezed to 100:X=1 before this rule.)
    {"the blank behind a line number stays", "100  : X = 1\n", "100 :X=1\n"},
    {"a number without blank", "100:X = 1\n", "100:X=1\n"},
    {"a number run into its statement", "20CLS : X = 1\n", "20CLS:X=1\n"},
    {"a DATA statement run into its number", "10DATA A  B\n", "10DATA A  B\n"},
    {"letters keep their case", "10 print  a ;b\n", "10 print a;b\n"},
    // The blanks between GO and TO or SUB tell a jump from two names.
    {"blanks between GO and SUB stay", "PRINT  GO  SUB : GO SUB 10\n",
     "PRINT GO  SUB:GO SUB 10\n"},
    {"blanks between GO and TO stay", "IF A THEN GO   TO 10 ELSE go  total\n",
     "IF A THEN GO   TO 10 ELSE go  total\n"},
    {"GO inside a name is squeezed", "PRINT ERGO  TO\n", "PRINT ERGO TO\n"},
    // 20GO  SUB 90 is a syntax error, 20GO SUB 90 a jump.
    {"blanks behind a number run into GO stay", "20GO  SUB 90\n",
     "20GO  SUB 90\n"},
    {"also behind a number of the text", "X = 1GO  TO 5\n", "X=1GO  TO 5\n"},
    {"but not behind the digits of a name", "PRINT X1GO  TO\n",
     "PRINT X1GO TO\n"},
    // 1E - 2 is 1 minus 2, 1E-2 one hundredth.
    {"a blank behind a mantissa in front of a sign stays",
     "10 PRINT 1E - 2 ; 1D + 2 ; .5E - 1 ; 1.E  -  3 ; 1e -4\n",
     "10 PRINT 1E -2;1D +2;.5E -1;1.E -3;1e -4\n"},
    {"also with blanks between its digits", "PRINT 1 0 E - 2\n",
     "PRINT 1 0 E -2\n"},
    {"a name or a hexadecimal number ending in E has no mantissa",
     "PRINT RATE - 2 ; X1E - 2 ; &H1E - 2 ; 1E2 - 2 ; 1E - X\n",
     "PRINT RATE-2;X1E-2;&H1E-2;1E2-2;1E -X\n"},
    {"a sign behind the sign is squeezed", "PRINT 1E- 2 , 1E +  2\n",
     "PRINT 1E-2,1E +2\n"},
    {"every separator",
     "A = ( B + C ) * D - E / F \\ G ^ H ; I , J : K < L > M\n",
     "A=(B+C)*D-E/F\\G^H;I,J:K<L>M\n"},
};

TEST(TrimRecord, EdgeCases) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    std::string record = c.record;
    trim_record(record);
    EXPECT_EQ(record, c.trimmed);
  }
}

TEST(TrimRecord, LongRecordIsTrimmedWhole) {
  const std::string body(3000, 'A');
  std::string record = "10 PRINT " + body + "  ,  " + body + "   \n";
  trim_record(record);
  EXPECT_EQ(record, "10 PRINT " + body + "," + body + " \n");
}

// The squeeze looks at many characters at once; what it does at a blank, a
// quote or a colon must not depend on where in the record that stands.
TEST(TrimRecord, EveryPositionOfABlankQuoteOrColon) {
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t between = 1; between <= 20; ++between) {
      SCOPED_TRACE("before " + std::to_string(before) + ", between " +
                   std::to_string(between));
      const std::string a(before, 'A'), b(between, 'B');
      std::string record = "X" + a + "  =  " + b + "  \"P  Q\"  :  Z" + b +
                           " Y\n";
      trim_record(record);
      EXPECT_EQ(record, "X" + a + "=" + b + " \"P  Q\":Z" + b + " Y\n");
    }
  }
}

// The same for each rule of the squeeze, at every place in a record.
TEST(TrimRecord, EveryRuleAtEveryPosition) {
  const std::pair<std::string, std::string> kPieces[] = {
      {"A  =  B", "A=B"},
      {"X ,   Y", "X,Y"},
      {"A  (  B  )  C", "A(B)C"},
      {"P   Q", "P Q"},
      {"X:  Y", "X:Y"},
      {"\"A  B\"", "\"A  B\""},
      {"GO  TO 10", "GO  TO 10"},
      {"go   sub", "go   sub"},
      {"TWO  X", "TWO X"},
      {"ERGO  TO", "ERGO TO"},
      {"A                    B", "A B"},
      {"A =                    B", "A=B"},
      {"1E  -  2", "1E -2"},
      {"1.5d + 3", "1.5d +3"},
      {"RATE - 2", "RATE-2"},
      {"X1E - 2", "X1E-2"},
      {"A + B - C", "A+B-C"},
  };
  for (const auto& [piece, squeezed] : kPieces) {
    for (std::size_t before = 0; before <= 40; ++before) {
      for (std::size_t after = 0; after <= 20; ++after) {
        SCOPED_TRACE(piece + ", before " + std::to_string(before) +
                     ", after " + std::to_string(after));
        const std::string a(before, 'A'), b(after, 'B');
        std::string record = a + "Z " + piece + " Z" + b + "\n";
        trim_record(record);
        EXPECT_EQ(record, a + "Z " + squeezed + " Z" + b + "\n");
      }
    }
  }
}

TEST(TrimRecord, BytesAfterNulAreKept) {
  std::string record("10 X  =1\0  Y\n", 13);
  trim_record(record);
  EXPECT_EQ(record, std::string("10 X=1\0 Y\n", 10));
}

TEST(TrimFirstStatement, StartsAfterTheNumberOrAtTheText) {
  EXPECT_EQ(first_statement_start("100   PRINT\n"), 6);
  EXPECT_EQ(first_statement_start("PRINT\n"), 0);
  EXPECT_EQ(first_statement_start("10REM x\n"), 2);
  EXPECT_EQ(first_statement_start(" 10 X\n"), 4);
  EXPECT_EQ(first_statement_start("100\n"), -1);
  EXPECT_EQ(first_statement_start("100   "), -1);
}

TEST(TrimFirstStatement, OnlyTheFirstDataDecides) {
  EXPECT_TRUE(starts_with_data_statement("100 DATA 1\n"));
  EXPECT_FALSE(starts_with_data_statement("100 PRINT 1:DATA 1\n"));
  // The first "DATA " stands inside the string, so the DATA statement
  // behind it does not exempt the record.
  EXPECT_FALSE(starts_with_data_statement("100 REM \"DATA \":DATA 1\n"));
  EXPECT_FALSE(starts_with_data_statement("100 DATA\n"));
}

using Records = std::vector<std::string>;

struct LoopCase {
  const char* what;
  Records in;
  Records out;
};

const LoopCase kLoopCases[] = {
    {"a numbered record is squeezed, nothing held",
     {"20 REM  see , below\n", "30 END\n"},
     {"20 REM see,below\n", "30 END\n"}},
    {"the number moves onto the follower",
     {"100 REM start\n", " PRINT X\n", "110 GOTO 100\n"},
     {"100 PRINT X\n", "110 GOTO 100\n"}},
    {"an apostrophe comment line", {"100 ' note\n", "Y=2\n"}, {"100 Y=2\n"}},
    {"a numbered follower keeps both lines",
     {"100 REM x\n", "110 PRINT\n"},
     {"100 REM x\n", "110 PRINT\n"}},
    {"a numbered follower can be held in its turn",
     {"100 REM x\n", "110 REM y\n", "Z=1\n"},
     {"100 REM x\n", "110 Z=1\n"}},
    {"a comment line as the last record", {"100 REM x\n"}, {"100 REM x\n"}},
    // The first statement is the apostrophe comment; the REM in its text
    // does not matter (before, the REM found first kept the line).
    {"a comment that mentions a comment form",
     {"100 ' REMEMBER\n", "Y=2\n"},
     {"100 Y=2\n"}},
    {"a metacommand keeps its comment line",
     {"100 REM $INCLUDE: 'FILE'\n", "Y=2\n"},
     {"100 REM $INCLUDE:'FILE'\n", "Y=2\n"}},
    {"a comment that is not the first statement",
     {"100 PRINT A:REM x\n", "Y=2\n"},
     {"100 PRINT A:REM x\n", "Y=2\n"}},
    {"one merge per held line",
     {"100 REM a\n", "' b\n", "Y=2\n"},
     {"100 ' b\n", "Y=2\n"}},
    // The number ends at its last digit: 10REM x is line 10 holding a
    // comment.  (Kept as a line of code before this rule.)
    {"a comment run into its number", {"10REM x\n", "Y=2\n"}, {"10 Y=2\n"}},
    {"REMARK is a name, no comment form",
     {"100 REMARK = 5\n", "Y=2\n"},
     {"100 REMARK=5\n", "Y=2\n"}},
    {"a comment in lower case is a comment line",
     {"100 rem x\n", "y=2\n"},
     {"100 y=2\n"}},
    {"a bare comment form left by comment removal",
     {"100 REM\n", "  PRINT  X\n"},
     {"100 PRINT X\n"}},
    {"REM inside a longer word is code",
     {"100 REMARKABLE = 5\n", "Y=2\n"},
     {"100 REMARKABLE=5\n", "Y=2\n"}},
    {"an apostrophe in a string literal is no comment",
     {"100 PRINT \"'\"\n", "Y=2\n"},
     {"100 PRINT \"'\"\n", "Y=2\n"}},
    {"a quote in a comment",
     {"100 REM say \"hi  there\n", "Y = 2\n"},
     {"100 Y=2\n"}},
    {"a quote in a comment after code",
     {"100 X=1 ' \"A  B\n", "Y=2\n"},
     {"100 X=1 ' \"A  B\n", "Y=2\n"}},
    // An empty follower is dropped and the record after it takes the
    // number: merging it would leave the number alone on a line, and such
    // a line deletes itself when the interpreter loads the file.
    {"an empty follower is dropped",
     {"100 REM x\n", "\n", " PRINT X\n"},
     {"100 PRINT X\n"}},
    {"a follower of blanks is dropped",
     {"100 REM x\n", "    \n", "   ", "Y=2\n"},
     {"100 Y=2\n"}},
    {"only empty followers before the end",
     {"100 REM x\n", "\n", "\n"},
     {"100 REM x\n"}},
    {"a numbered line after an empty follower",
     {"100 REM x\n", "\n", "110 PRINT\n"},
     {"100 REM x\n", "110 PRINT\n"}},
    {"empty records are skipped",
     {"\n", std::string("\0X\n", 3), "\r\n", "  \n", "PRINT  1\n", "\n"},
     {"PRINT 1\n"}},
    {"the text behind a leading carriage return is a record",
     {"\rY  = 1\n", "100 REM x\n", "\rPRINT 1\n"},
     {"Y=1\n", "100 PRINT 1\n"}},
    {"a merged record longer than any line read",
     {"100 REM " + std::string(600, 'c') + "\n",
      "PRINT \"" + std::string(600, 'p') + "\"\n"},
     {"100 PRINT \"" + std::string(600, 'p') + "\"\n"}},
};

TEST(TrimLoop, EdgeCases) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trim_records(c.in), c.out);
  }
}

struct CounterCase {
  const char* what;
  Records in;
  int counted;
};

const CounterCase kCounterCases[] = {
    {"a merged follower is not counted",
     {"100 REM start\n", "PRINT X\n", "110 GOTO 100\n"},
     2},
    {"empty records never count", {"\n", "A\n", "\n", "\n", "B\n"}, 2},
    {"a numbered follower counts", {"100 REM x\n", "110 PRINT\n"}, 2},
    {"a dropped empty follower does not count",
     {"100 REM x\n", "\n", "PRINT\n"},
     1},
    {"no records", {}, 0},
};

TEST(TrimLoop, RecordCounter) {
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.what);
    int counted = -1;
    trim_records(c.in, &counted);
    EXPECT_EQ(counted, c.counted);
  }
}

TEST(TrimLoop, CounterIsShownForEachCountedRecord) {
  std::vector<int> shown;
  Records written;
  TrimLoop loop([&](std::string_view r) { written.emplace_back(r); },
                [&](int n) { shown.push_back(n); });
  for (const char* r : {"100 REM start\n", "\n", "PRINT X\n", "110 END\n"})
    loop.take(r);
  loop.finish();
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(written, (Records{"100 PRINT X\n", "110 END\n"}));
}

}  // namespace
}  // namespace kv::plain
