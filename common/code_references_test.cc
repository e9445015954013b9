/*
 * Checks which line numbers are found in a record by marking them inside the record's own text and
 * comparing the result with an expected string. Tables of records go through check to marked,
 * which calls find_references, so one string comparison settles where each reference starts and
 * ends, which kind it is, and that no other number was taken for one. What the marks cannot show,
 * the boundary of a comparison with ERL and the numeric value of a reference, is asserted on the
 * returned fields directly. The tests share no state, and their records are scanned one at a time.
 */
#include "common/code_references.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The record with each reference in brackets, a 0 that names no line in
// braces, a number of a comparison with ERL that cannot be read for sure in
// angle brackets: "GOTO [100]", "ON ERROR GOTO {0}", "ERL + <10> = <30>".
std::string marked(std::string_view record, std::size_t from = 0) {
  // Copies the text between references as it stands, so the references must come in rising order
  // without overlapping: were one to start before `copied`, the subtraction would wrap round and
  // append far too much.
  std::string out;
  std::size_t copied = 0;
  for (const LineReference& r : find_references(record, from)) {
    out.append(record.substr(copied, r.start - copied));
    // The zero mark is tested before the unclear one, and the closing mark below must choose in
    // the same order, or the pairs would not match.
    const bool zero = r.zero_names_no_line;
    out += zero ? '{' : r.unclear ? '<' : '[';
    out.append(record.substr(r.start, r.end - r.start));
    out += zero ? '}' : r.unclear ? '>' : ']';
    copied = r.end;
  }
  // With no reference found, `copied` is still 0 and the whole record comes back, so a row whose
  // two strings are equal states that nothing in it is a reference.
  out.append(record.substr(copied));
  return out;
}

struct Case {
  const char* record;
  const char* expected;
};

void check(const std::vector<Case>& cases) {
  // EXPECT rather than ASSERT lets the rows behind a failing one still run; the record is printed
  // to tell which row it was.
  for (const Case& c : cases)
    EXPECT_EQ(marked(c.record), c.expected) << c.record;
}

// Covers the single number, the list and the range. In the CHAIN row the 100 stays bare because
// CHAIN is passed over as a keyword and its number read as a literal, while DELETE further on
// still starts a range of its own.
TEST(FindReferences, FindsTheNumbersBehindEachKeyword) {
  check({
      {"GOTO 100", "GOTO [100]"},
      {"GOSUB 100:RETURN", "GOSUB [100]:RETURN"},
      {"IF X THEN 100 ELSE 200", "IF X THEN [100] ELSE [200]"},
      {"IF X GOTO 100 ELSE 200", "IF X GOTO [100] ELSE [200]"},
      {"RESTORE 500:RESUME 600:RETURN 700:RUN 800",
       "RESTORE [500]:RESUME [600]:RETURN [700]:RUN [800]"},
      {"ON ERROR GOTO 900", "ON ERROR GOTO [900]"},
      {"EDIT 10:LIST 10-20:LLIST -20:DELETE 30-",
       "EDIT [10]:LIST [10]-[20]:LLIST -[20]:DELETE [30]-"},
      {"LIST .-20:LIST 10", "LIST .-[20]:LIST [10]"},
      {"CHAIN MERGE \"B\",100,ALL,DELETE 200-300",
       "CHAIN MERGE \"B\",100,ALL,DELETE [200]-[300]"},
      {"ON KEY(1) GOSUB 100:ON TIMER(5) GOSUB 200",
       "ON KEY(1) GOSUB [100]:ON TIMER(5) GOSUB [200]"},
  });
}

// An empty item gives no reference but does not end the list, so 10,,30 yields two. A number with
// blanks inside is one reference from its first digit to its last, which is why the brackets
// enclose the blank too.
TEST(FindReferences, ReadsListsAsTheInterpreterDoes) {
  check({
      {"ON X GOTO 10,20,30", "ON X GOTO [10],[20],[30]"},
      {"ON X GOSUB 10 , 20 ,30", "ON X GOSUB [10] , [20] ,[30]"},
      {"ON X GOTO 10,,30", "ON X GOTO [10],,[30]"},
      // Blanks and tabs between digits do not end a number: 20 30 is 2030.
      {"ON X GOTO 10, 20 30", "ON X GOTO [10], [20 30]"},
      {"ON X GOTO 1\t0,2 0", "ON X GOTO [1\t0],[2 0]"},
      {"GOTO\t100", "GOTO\t[100]"},
      {"ON X GOTO 10,20:PRINT 30", "ON X GOTO [10],[20]:PRINT 30"},
      {"ON X GOTO 10,20 PRINT 30", "ON X GOTO [10],[20] PRINT 30"},
  });
}

// GOTO100 is first taken as one word, letters and digits together, and counts as a keyword only
// because a digit follows the keyword inside it. In 100ELSE the number ends at the letter, and
// ELSE then begins a word of its own.
TEST(FindReferences, FindsKeywordsInAnyCaseAndWrittenApart) {
  check({
      {"goto 100:Gosub 200", "goto [100]:Gosub [200]"},
      {"if x then 100 else 200", "if x then [100] else [200]"},
      {"GO TO 100:GO SUB 200:go to 300:GO  TO 400",
       "GO TO [100]:GO SUB [200]:go to [300]:GO  TO [400]"},
      // GO SUB takes one blank, as the interpreter reads it: with two, GO
      // and SUB are names.
      {"GO  SUB 200", "GO  SUB 200"},
      {"GO SUBTOTAL", "GO SUBTOTAL"},
      // A tab between GO and TO leaves two words.
      {"GO\tTO 100", "GO\tTO 100"},
      {"GOTO100:THEN200", "GOTO[100]:THEN[200]"},
      {"ON X GOTO100,200", "ON X GOTO[100],[200]"},
      {"IF X THEN PRINT:ELSE 200", "IF X THEN PRINT:ELSE [200]"},
      {"IF X THEN 100ELSE 200", "IF X THEN [100]ELSE [200]"},
  });
}

// A keyword is looked for only at the start of a word, and a word runs on over letters, digits and
// points; XGOTO and A.THEN are therefore consumed whole, and the 100 behind them is a plain
// literal.
TEST(FindReferences, PassesOverNamesThatHoldKeywords) {
  check({
      {"XGOTO 100", "XGOTO 100"},
      {"GOTOX = 100", "GOTOX = 100"},
      {"RUNNER = 100:RETURNED = 5", "RUNNER = 100:RETURNED = 5"},
      {"A.THEN 100", "A.THEN 100"},
      {"ERLANG = 100", "ERLANG = 100"},
      {"X1 = 100", "X1 = 100"},
      // A type suffix ends a name; the word behind it stands alone.
      {"IF X$THEN 100", "IF X$THEN [100]"},
      {"IF X%GOTO 100", "IF X%GOTO [100]"},
  });
}

// REM ends the scan wherever it stands as a whole word, even behind X$, but DATA hides its items
// only at the start of a statement: behind PRINT it is read as a name. Items end at the colon, so
// the GOTO behind them is found, and an apostrophe among them starts no comment.
TEST(FindReferences, LeavesStringsCommentsAndData) {
  check({
      {"PRINT \"GOTO 100\":GOTO 200", "PRINT \"GOTO 100\":GOTO [200]"},
      {"PRINT \"GOTO 100", "PRINT \"GOTO 100"},
      {"GOTO 100 ' GOTO 200", "GOTO [100] ' GOTO 200"},
      {"GOTO 100:REM GOTO 200", "GOTO [100]:REM GOTO 200"},
      {"X=1 REM GOTO 200", "X=1 REM GOTO 200"},
      {"IF X THEN REM GOTO 200", "IF X THEN REM GOTO 200"},
      {"X$REM=1:GOTO 200", "X$REM=1:GOTO 200"},
      // REMARK and REM20 are names to the interpreter.
      {"REMARK=1:GOTO 200", "REMARK=1:GOTO [200]"},
      {"REM20:GOTO 200", "REM20:GOTO [200]"},
      {"DATA GOTO 100,\"A:B\":GOTO 200", "DATA GOTO 100,\"A:B\":GOTO [200]"},
      {"data 'X,1:goto 200", "data 'X,1:goto [200]"},
      {"X=1:DATA GOTO 100", "X=1:DATA GOTO 100"},
      {"IF X THEN DATA 1,2", "IF X THEN DATA 1,2"},
      {"DATAX=1:GOTO 200", "DATAX=1:GOTO [200]"},
      {"PRINT DATA 1:GOTO 200", "PRINT DATA 1:GOTO [200]"},
  });
}

// A number in front of ERL is first passed over as a literal and picked up only when the scan
// reaches ERL, yet must still be listed before the THEN number. Square brackets here mean the
// comparison was understood; angle brackets mean the number is reported without knowing whether it
// names a line.
TEST(FindReferences, FindsNumbersComparedWithErl) {
  check({
      {"IF ERL = 100 THEN 200", "IF ERL = [100] THEN [200]"},
      {"IF ERL=100 OR ERL<>110 OR ERL>=120 OR ERL<=130 THEN 9",
       "IF ERL=[100] OR ERL<>[110] OR ERL>=[120] OR ERL<=[130] THEN [9]"},
      {"IF ERL><1 OR ERL=>2 OR ERL=<3 OR ERL<4 OR ERL>5",
       "IF ERL><[1] OR ERL=>[2] OR ERL=<[3] OR ERL<[4] OR ERL>[5]"},
      {"IF erl\t=\t100 THEN 200", "IF erl\t=\t[100] THEN [200]"},
      // The number first: the interpreter's own RENUM leaves it.
      {"IF 100 = ERL THEN 200", "IF [100] = ERL THEN [200]"},
      {"IF 100<=ERL AND 200>erl THEN 9",
       "IF [100]<=ERL AND [200]>erl THEN [9]"},
      {"IF (100 = ERL) THEN 9", "IF ([100] = ERL) THEN [9]"},
      // No comparison, or a comparison with no plain number.
      {"PRINT ERL;100", "PRINT ERL;100"},
      {"IF ERL AND 100 THEN 9", "IF ERL AND 100 THEN [9]"},
      // In parentheses, behind arithmetic that leaves it as it is: as the
      // interpreter's own RENUM reads them.
      {"IF (ERL)=30 OR ((ERL)) = 40 OR ERL+0=50 OR ERL - 0 <> 60",
       "IF (ERL)=[30] OR ((ERL)) = [40] OR ERL+0=[50] OR ERL - 0 <> [60]"},
      {"IF ERL*1=30 OR ERL/1>40 OR ERL\\1<50 OR ERL^1=60 OR (ERL+0)=70",
       "IF ERL*1=[30] OR ERL/1>[40] OR ERL\\1<[50] OR ERL^1=[60] OR "
       "(ERL+0)=[70]"},
      {"IF ERL=(30) OR ERL=+40 OR ERL=50+0 OR ERL=(60*1) OR (ERL=70)",
       "IF ERL=([30]) OR ERL=+[40] OR ERL=[50]+0 OR ERL=([60]*1) OR "
       "(ERL=[70])"},
      {"IF 30=(ERL) OR (40)=ERL OR (50)=(ERL+0) THEN 9",
       "IF [30]=(ERL) OR ([40])=ERL OR ([50])=(ERL+0) THEN [9]"},
      {"IF NOT ERL = 30 OR NOT(ERL) = 40:X = ERL = 50",
       "IF NOT ERL = [30] OR NOT(ERL) = [40]:X = ERL = [50]"},
      {"IF ERL=30! OR ERL = 1 0", "IF ERL=[30]! OR ERL = [1 0]"},
      // A negative number is nothing ERL equals; ERL$ is a name.
      {"IF ERL = -30 OR ERL$ = 40", "IF ERL = -30 OR ERL$ = 40"},
      // A comparison that cannot be read for sure: its numbers may be
      // lines, or not.
      {"IF ERL + 10 = 30 THEN 9", "IF ERL + <10> = <30> THEN [9]"},
      {"IF FN A(ERL) = 30 OR ABS(ERL)=40 THEN 9",
       "IF FN A(ERL) = <30> OR ABS(ERL)=<40> THEN [9]"},
      {"IF ERL MOD 100 = 30 AND X = 5", "IF ERL MOD <100> = <30> AND X = 5"},
      {"IF 1 + 30 = ERL OR ERL = 30 + 5 OR ERL = 30 = X",
       "IF <1> + <30> = ERL OR ERL = <30> + <5> OR ERL = <30> = X"},
      {"IF ERL = 30 + 0.5 OR (ERL = 40", "IF ERL = <30> + 0.5 OR (ERL = [40]"},
      {"IF ERL = X + 100 THEN 9", "IF ERL = X + <100> THEN [9]"},
      {"IF X + 100 = ERL THEN 9", "IF X + <100> = ERL THEN [9]"},
      {"IF 1.5 = ERL OR 1E2 = ERL OR 10# = ERL",
       "IF 1.5 = ERL OR 1E2 = ERL OR 10# = ERL"},
      {"IF .5 = ERL OR &H10 = ERL", "IF .5 = ERL OR &H10 = ERL"},
      {"IF 100 = ERLX THEN 9", "IF 100 = ERLX THEN [9]"},
      {"IF ERR = 53 THEN 9", "IF ERR = 53 THEN [9]"},
  });
}

TEST(FindReferences, TellsHowAComparisonWithErlDividesTheLines) {
  // Hides the Case of the enclosing namespace inside this test, since these rows expect a boundary
  // instead of a marked record.
  struct Case {
    const char* record;
    ErlBoundary boundary;
  };
  const Case cases[] = {
      {"IF ERL = 100", ErlBoundary::kNone},
      {"IF ERL <> 100", ErlBoundary::kNone},
      {"IF 100 >< ERL", ErlBoundary::kNone},
      {"IF ERL >= 100", ErlBoundary::kFromNumber},
      {"IF ERL => 100", ErlBoundary::kFromNumber},
      {"IF ERL < 100", ErlBoundary::kFromNumber},
      {"IF 100 <= ERL", ErlBoundary::kFromNumber},
      {"IF 100 > ERL", ErlBoundary::kFromNumber},
      {"IF ERL > 100", ErlBoundary::kAboveNumber},
      {"IF ERL <= 100", ErlBoundary::kAboveNumber},
      {"IF ERL =< 100", ErlBoundary::kAboveNumber},
      {"IF 100 < ERL", ErlBoundary::kAboveNumber},
      {"IF 100 >= ERL", ErlBoundary::kAboveNumber},
      {"GOTO 100", ErlBoundary::kNone},
  };
  for (const Case& c : cases) {
    const auto refs = find_references(c.record, 0);
    // Must stop the test on a mismatch, because refs[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(refs.size(), 1u) << c.record;
    EXPECT_EQ(refs[0].boundary, c.boundary) << c.record;
  }
}

// Only the value and the words before it count: RESUME 00 is marked like RESUME 0, and ERROR is
// still remembered as the word before when GO and TO stand apart. Behind ON X, a plain GOTO or
// RETURN, 0 is an ordinary line number.
TEST(FindReferences, MarksTheZeroThatNamesNoLine) {
  check({
      {"ON ERROR GOTO 0", "ON ERROR GOTO {0}"},
      {"ON ERROR GO TO 0", "ON ERROR GO TO {0}"},
      {"ON ERROR  GO  TO 0", "ON ERROR  GO  TO {0}"},
      {"ON X GO TO 0", "ON X GO TO [0]"},
      {"on error goto 0", "on error goto {0}"},
      {"ON ERROR GOTO 100", "ON ERROR GOTO [100]"},
      {"RESUME 0:RESUME 00", "RESUME {0}:RESUME {00}"},
      {"RESUME NEXT:RESUME", "RESUME NEXT:RESUME"},
      {"GOTO 0:RETURN 0", "GOTO [0]:RETURN [0]"},
  });
}

TEST(FindReferences, TellsNumbersPastTheLastLine) {
  // The numbers lie on both sides of the highest line, 65529; the last would not fit the 32-bit
  // field either, and must end as kNoSuchLine rather than as a wrapped value.
  const auto refs =
      find_references("GOTO 65529:GOTO 65530:GOTO 00099:GOTO 123456789012", 0);
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[0].line, 65529);
  EXPECT_EQ(refs[1].line, kNoSuchLine);
  EXPECT_EQ(refs[2].line, 99);
  EXPECT_EQ(refs[3].line, kNoSuchLine);
}

TEST(FindReferences, StartsBehindTheLineNumber) {
  // The 3 is the offset just behind the digits of the line number. Positions still count from the
  // start of the record, so marked copies the leading 100 unbracketed.
  EXPECT_EQ(marked("100 GOTO 100", 3), "100 GOTO [100]");
  // The text of a line begins a statement: DATA there holds items.
  EXPECT_EQ(marked("100DATA 1:GOTO 2", 3), "100DATA 1:GOTO [2]");
}

TEST(FindReferences, ReadsRecordsOfAnyLength) {
  std::string record;
  // Nine characters a turn make a record of 45,000 characters with one reference in each
  // statement.
  for (int i = 0; i < 5000; ++i) record += "GOSUB 10:";
  EXPECT_EQ(find_references(record, 0).size(), 5000u);
}

// Each record breaks off where the scan would look at a next character: behind a keyword, a comma,
// a dash, an operator, an opening quote, a radix letter or an exponent. What was complete by then
// is still reported, as the 1 of LIST 1- is.
TEST(FindReferences, StopsAtTheEndOfARecordCutHalfway) {
  check({
      {"GOTO", "GOTO"},
      {"GOTO ", "GOTO "},
      {"ON X GOTO 1,", "ON X GOTO [1],"},
      {"LIST 1-", "LIST [1]-"},
      {"LIST .", "LIST ."},
      {"DELETE -", "DELETE -"},
      {"IF ERL", "IF ERL"},
      {"IF ERL =", "IF ERL ="},
      {"IF 1 =", "IF 1 ="},
      {"IF 1 = ER", "IF 1 = ER"},
      {"GO ", "GO "},
      {"PRINT \"", "PRINT \""},
      {"&H", "&H"},
      {"1E", "1E"},
      {"1.", "1."},
  });
}

}  // namespace
}  // namespace kv
