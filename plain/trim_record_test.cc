#include "plain/trim_record.h"

#include <gtest/gtest.h>

#include <string>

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
    {"a string literal keeps its blanks",
     "PRINT \"A  , B\" ; C\n", "PRINT \"A  , B\";C\n"},
    {"an unclosed string keeps the rest of the record",
     "PRINT \"A  , B\n", "PRINT \"A  , B\n"},
    {"a closing quote is squeezed like any character",
     "A$ = \"X\"  +  \"Y\"\n", "A$=\"X\"+\"Y\"\n"},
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
    {"DATA inside a string literal is no statement",
     "PRINT \"A:DATA\" ,  X\n", "PRINT \"A:DATA\",X\n"},
    {"a colon in a DATA string does not end the statement",
     "10 X=1:DATA \"A:B\",  C  D : Y = 2\n",
     "10 X=1:DATA \"A:B\",  C  D :Y=2\n"},
    {"one blank stays before the line end", "PRINT X  \n", "PRINT X \n"},
    {"trailing blanks of a last record without line end go", "PRINT X  ",
     "PRINT X"},
    // An unclosed literal ends with the line; its blanks are its value.
    {"an unclosed string keeps its trailing blanks", "A$=\"X   ",
     "A$=\"X   "},
    {"a record of blanks and a line end", "   \n", "\n"},
    {"a record of blanks only", "   ", " "},
    // The re-numberer reads a numbered record by the blank behind its
    // number.  (Squeezed to 100:X=1 before this rule.)
    {"the blank behind a line number stays", "100  : X = 1\n",
     "100 :X=1\n"},
    {"a number without blank", "100:X = 1\n", "100:X=1\n"},
    {"letters keep their case", "10 print  a ;b\n", "10 print a;b\n"},
    {"every separator", "A = ( B + C ) * D - E / F \\ G ^ H ; I , J : K < L > M\n",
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

TEST(TrimRecord, BytesAfterNulAreKept) {
  std::string record("10 X  =1\0  Y\n", 13);
  trim_record(record);
  EXPECT_EQ(record, std::string("10 X=1\0 Y\n", 10));
}

TEST(TrimFirstStatement, StartsAfterTheNumberOrAtTheText) {
  EXPECT_EQ(first_statement_start("100   PRINT\n"), 6);
  EXPECT_EQ(first_statement_start("PRINT\n"), 0);
  EXPECT_EQ(first_statement_start("10REM x\n"), 6);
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

}  // namespace
}  // namespace kv::plain
