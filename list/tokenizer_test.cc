#include "list/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "list/test_bytes.h"

// Each table holds lines as typed and the bytes that the interpreter
// stores for them, as PC-BASIC's tokenized save shows them.
namespace kv::list {
namespace {

struct Case {
  std::string_view text;
  std::string_view stored;  // hex
};

template <std::size_t N>
void expect_tokenized(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    const auto got = tokenize_line(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(hex(*got), hex(from_hex(c.stored))) << c.text;
  }
}

TEST(Tokenizer, KeywordsAreWholeWordsInAnyCase) {
  const Case cases[] = {
      {"for i=1 to 10:next", "82 20 49 e7 12 20 cc 20 0f 0a 3a 83"},
      {"abc=Def", "41 42 43 e7 97"},
      // A keyword run together with a name or a number is a name.
      {"FORA=1TO9", "46 4f 52 41 e7 12 54 4f 39"},
      {"PRINTA", "50 52 49 4e 54 41"},
      {"GOTO10", "47 4f 54 4f 31 30"},
      {"X.PRINT=1", "58 2e 50 52 49 4e 54 e7 12"},
      {"A=ABSX", "41 e7 41 42 53 58"},
      {"A=1PRINT", "41 e7 12 91"},
      {"A=1AND2", "41 e7 12 41 4e 44 32"},
      {"A=(X)AND Y", "41 e7 28 58 29 ee 20 59"},
      // Keywords that end in $ take it only when no letter or digit
      // follows; those that end in ( need it at once.
      {"mid$(a$,1)", "ff 83 28 41 24 2c 12 29"},
      {"A=LEFT$1", "41 e7 4c 45 46 54 24 31"},
      // ...and then the word runs on as a name, keywords and all.
      {"INKEY$PRINT", "49 4e 4b 45 59 24 50 52 49 4e 54"},
      {"MKI$ELSE 30VAL", "4d 4b 49 24 45 4c 53 45 20 33 30 ff 94"},
      {"MID$.NEXT", "4d 49 44 24 2e 4e 45 58 54"},
      {"X$PRINT", "58 24 91"},
      {"X%PRINT", "58 25 91"},
      {"A=MID$$", "41 e7 ff 83 24"},
      {"A=ABS$", "41 e7 ff 86 24"},
      {"TAB(3)", "ce 14 29"},
      {"SPC (3)", "53 50 43 20 28 14 29"},
      {"INKEY", "49 4e 4b 45 59"},
      // FN and USR begin a token even run together with the name.
      {"FNAB$(1)", "d1 41 42 24 28 12 29"},
      {"A=FNPRINT", "41 e7 d1 91"},
      {"A=USR1X", "41 e7 d0 12 58"},
      {"fnx", "d1 58"},
      {"X>=1:X=>1:X<>2:X><2",
       "58 e6 e7 12 3a 58 e7 e6 12 3a 58 e8 e6 13 3a 58 e6 e8 13"},
      {"A$=B$", "41 24 e7 42 24"},
      {"PRINT#1,A", "91 23 12 2c 41"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, GoToAndGoSubWrittenApart) {
  const Case cases[] = {
      {"GO TO 10", "89 20 0e 0a 00"},
      {"go  to 10", "89 20 0e 0a 00"},
      {"Go Sub 10", "8d 20 0e 0a 00"},
      {"GO TO:", "89 3a"},
      {"GO SUBROUTINE", "8d 52 4f 55 54 49 4e 45"},
      {"GO SUB10", "8d 0e 0a 00"},
      // After two blanks or more, GO TO is GOTO whatever follows.
      {"GO   TO 10", "89 20 0e 0a 00"},
      {"GO  TOX", "89 58"},
      {"GO  TO", "89"},
      {"GO  TO.", "89 2e"},
      {"GO TO%", "89 25"},
      // TO must be a word of its own, SUB needs exactly one blank, a tab
      // is no blank here, and at the end of the line TO stays TO.
      {"GO TOTAL", "47 4f 20 54 4f 54 41 4c"},
      {"GO TO1", "47 4f 20 54 4f 31"},
      {"GO   SUB", "47 4f 20 20 20 53 55 42"},
      {"SPACE$GO TO 10", "53 50 41 43 45 24 47 4f 20 cc 20 0f 0a"},
      {"GO  SUB  10", "47 4f 20 20 53 55 42 20 20 31 30"},
      {"GO\tTO 10", "47 4f 09 cc 20 0f 0a"},
      {"GO TO", "47 4f 20 cc"},
      {"GOX TO 10", "47 4f 58 20 cc 20 0f 0a"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, FormsStoredOtherwiseThanWritten) {
  const Case cases[] = {
      {"?\"a\"", "91 22 61 22"},
      {"PRINT 'x", "91 20 3a 8f d9 78"},
      {"'abc", "3a 8f d9 61 62 63"},
      {"A:'abc", "41 3a 3a 8f d9 61 62 63"},
      {"ELSE", "3a a1"},
      {"A:ELSE", "41 3a 3a a1"},
      {"IF A THEN 10 ELSE 20",
       "8b 20 41 20 cd 20 0e 0a 00 20 3a a1 20 0e 14 00"},
      {"WHILE X", "b1 e9 20 58"},
      {"WEND", "b2"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, StringsCommentsAndDataStayAsWritten) {
  const Case cases[] = {
      {"PRINT \"abc\" xyz", "91 20 22 61 62 63 22 20 58 59 5a"},
      {"A$=\"PRINT 1\"", "41 24 e7 22 50 52 49 4e 54 20 31 22"},
      {"PRINT \"a", "91 20 22 61"},
      {"REM PRINT 12", "8f 20 50 52 49 4e 54 20 31 32"},
      {"REM$", "8f 24"},
      {"REMARK", "52 45 4d 41 52 4b"},
      {"A:REM'x", "41 3a 8f 27 78"},
      // DATA runs to a colon outside quotes.
      {"DATA abc, 12, PRINT",
       "84 20 61 62 63 2c 20 31 32 2c 20 50 52 49 4e 54"},
      {"DATA a:PRINT b", "84 20 61 3a 91 20 42"},
      {"DATA \"a:b\":PRINT", "84 20 22 61 3a 62 22 3a 91"},
      {"DATA x\"y:z", "84 20 78 22 79 3a 7a"},
      {"DATA a ELSE b", "84 20 61 20 45 4c 53 45 20 62"},
      // Bytes above 127 stay in strings, comments and DATA...
      {"PRINT \"\xe9\x80\"", "91 20 22 e9 80 22"},
      {"REM \x80\x81", "8f 20 80 81"},
      {"DATA \x80\x81", "84 20 80 81"},
      // ...and elsewhere become blanks, as control characters do but tabs.
      {"A=\xe9+1", "41 e7 20 e9 12"},
      {"A\x01"
       "B",
       "41 20 42"},
      {"A\x7f"
       "B",
       "41 7f 42"},
      {"A\tB", "41 09 42"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, IntegersByTheirSize) {
  const Case cases[] = {
      {"A=0", "41 e7 11"},
      {"A=007", "41 e7 18"},
      {"A=9", "41 e7 1a"},
      {"A=10", "41 e7 0f 0a"},
      {"A=255", "41 e7 0f ff"},
      {"A=256", "41 e7 1c 00 01"},
      {"A=32767", "41 e7 1c ff 7f"},
      {"A=32768", "41 e7 1d 00 00 00 90"},
      {"A=0000000000000000001", "41 e7 12"},
      {"A=1%", "41 e7 12"},
      {"A=32767%", "41 e7 1c ff 7f"},
      // A leading minus is the operator.
      {"A=-1", "41 e7 ea 12"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, SingleOrDoublePrecision) {
  const Case cases[] = {
      {"A=1!", "41 e7 1d 00 00 00 81"},
      {"A=1#", "41 e7 1f 00 00 00 00 00 00 00 81"},
      {"A=1.", "41 e7 1d 00 00 00 81"},
      {"A=.5", "41 e7 1d 00 00 00 80"},
      {"A=.", "41 e7 1d 00 00 00 00"},
      {"A=1e3", "41 e7 1d 00 00 7a 8a"},
      {"A=1d3", "41 e7 1f 00 00 00 00 00 00 7a 8a"},
      {"A=65535", "41 e7 1d 00 ff 7f 90"},
      {"A=1234567", "41 e7 1d 38 b4 16 95"},
      // More than seven digits make a double; leading zeros and zeros at
      // the end of a fraction do not count.
      {"A=12345678", "41 e7 1f 00 00 00 00 4e 61 3c 98"},
      {"A=12345678!", "41 e7 1d 4e 61 3c 98"},
      {"A=1.0000000", "41 e7 1d 00 00 00 81"},
      {"A=0.00000001", "41 e7 1d 77 cc 2b 66"},
      {"A=0001234567", "41 e7 1d 38 b4 16 95"},
      {"A=1.2345678E5", "41 e7 1f 71 3d 0a d7 63 20 71 91"},
      {"A=100000000", "41 e7 1f 00 00 00 00 20 bc 3e 9b"},
      {"A=.0%", "41 e7 1d 00 00 00 00"},
      // A % on a number that is no small integer is dropped.
      {"A=100000%", "41 e7 1d 00 50 43 91"},
      {"A=1.5%", "41 e7 1d 00 00 40 81"},
      {"A=12345678%", "41 e7 1f 00 00 00 00 4e 61 3c 98"},
      // Past the largest number, the largest; below the smallest, 0.
      {"A=1E39", "41 e7 1d ff ff 7f ff"},
      {"A=1D308", "41 e7 1f ff ff ff ff ff ff 7f ff"},
      {"A=1E-39", "41 e7 1d 00 00 00 00"},
      {"A=1E38", "41 e7 1d 99 76 16 ff"},
      {"A=1E-38", "41 e7 1d dd c7 59 02"},
      // The constant that the interpreter does not store as the nearest
      // single.
      {"A=400.4316406!", "41 e7 1d 3f 37 48 89"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, NumbersReadAcrossBlanks) {
  const Case cases[] = {
      // Blanks and tabs inside a number are read over, and make it a
      // single even where it would be an integer.
      {"A=1 0", "41 e7 1d 00 00 20 84"},
      {"A=12 34", "41 e7 1d 00 40 1a 8b"},
      {"A=1\t5", "41 e7 1d 00 00 70 84"},
      {"A=1 . 5", "41 e7 1d 00 00 40 81"},
      {"A=1 E5", "41 e7 1d 00 50 43 91"},
      {"A=1E 5 5", "41 e7 1d ff ff 7f ff"},
      {"A=1 !", "41 e7 1d 00 00 00 81"},
      {"A=1 #", "41 e7 1f 00 00 00 00 00 00 00 81"},
      // Blanks behind a number stay, but one before a %.
      {"A=10 :", "41 e7 0f 0a 20 3a"},
      {"A=1 %", "41 e7 12 25"},
      {"A=1  %", "41 e7 12 20 25"},
      {"A=1\t %", "41 e7 12 20 25"},
      {"A=1.5 %", "41 e7 1d 00 00 40 81 25"},
      {"A=5. .5", "41 e7 1d 00 00 20 83 20 1d 00 00 00 80"},
      {"A=1.5.5", "41 e7 1d 00 00 40 81 1d 00 00 00 80"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, ExponentsAndSuffixes) {
  const Case cases[] = {
      {"A=1e", "41 e7 1d 00 00 00 81"},
      {"A=1EX", "41 e7 1d 00 00 00 81 58"},
      {"A=1E-", "41 e7 1d 00 00 00 81"},
      {"A=1E--5", "41 e7 1d 00 00 00 81 ea 16"},
      {"A=1E +5", "41 e7 1d 00 00 00 81 20 e9 16"},
      {"A=1E- 5", "41 e7 1d ac c5 27 70"},
      {"A=1e5e5", "41 e7 1d 00 50 43 91 45 35"},
      // No type suffix after an exponent; a % there is dropped.
      {"A=1E5!", "41 e7 1d 00 50 43 91 21"},
      {"A=1E5#", "41 e7 1d 00 50 43 91 23"},
      {"A=1E5%", "41 e7 1d 00 50 43 91"},
      {"A=1.5D5!", "41 e7 1f 00 00 00 00 00 7c 12 92 21"},
      // E before L or Q begins ELSE or EQV, not an exponent.
      {"A=1ELSE 20", "41 e7 12 3a a1 20 0e 14 00"},
      {"A=1EQV2", "41 e7 12 45 51 56 32"},
      {"A=1 ELSE 2", "41 e7 12 20 3a a1 20 0e 02 00"},
      {"A=1DL", "41 e7 1f 00 00 00 00 00 00 00 81 4c"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, HexAndOctal) {
  const Case cases[] = {
      {"A=&HFFFF", "41 e7 0c ff ff"},
      {"A=&hff", "41 e7 0c ff 00"},
      {"A=&H", "41 e7 0c 00 00"},
      {"A=&HG", "41 e7 0c 00 00 47"},
      {"A=&H 10", "41 e7 0c 00 00 20 0f 0a"},
      {"A=&O777", "41 e7 0b ff 01"},
      {"A=&777", "41 e7 0b ff 01"},
      {"A=&o17", "41 e7 0b 0f 00"},
      {"A=&", "41 e7 0b 00 00"},
      {"A=&O177777", "41 e7 0b ff ff"},
      {"A=&O8", "41 e7 0b 00 00 19"},
      {"A=&B1", "41 e7 0b 00 00 42 31"},
      // Octal digits are read across blanks, and the blanks behind them go
      // with the number.
      {"A=&O 77", "41 e7 0b 3f 00"},
      {"A=& H10", "41 e7 0b 00 00 48 31 30"},
      {"A=&O1 :", "41 e7 0b 01 00 3a"},
      {"A=X&H10", "41 e7 58 0c 10 00"},
      // Digits behind one are numbers where they would be without it.
      {"A=&O8", "41 e7 0b 00 00 19"},
      {"A=&O8306", "41 e7 0b 00 00 1c 72 20"},
      {"A=&O1.5", "41 e7 0b 01 00 1d 00 00 00 80"},
      {"TAB&4950", "54 41 42 0b 04 00 39 35 30"},
      {"SPC&H693.5", "53 50 43 0c 93 06 2e 35"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, HexOrOctalPastSixteenBitsIsRefused) {
  EXPECT_FALSE(tokenize_line("A=&H10000"));
  EXPECT_FALSE(tokenize_line("A=&O200000"));
  EXPECT_FALSE(tokenize_line("PRINT 1:A=&777777"));
  EXPECT_TRUE(tokenize_line("A$=\"&H10000\""));
  EXPECT_TRUE(tokenize_line("REM &H10000"));
}

TEST(Tokenizer, LineNumbersAfterJumpsAndLineCommands) {
  const Case cases[] = {
      {"GOTO 10,20-30 40 X 50",
       "89 20 0e 0a 00 2c 0e 14 00 ea 0e e0 0b 20 58 20 35 30"},
      {"ON X GOSUB 10,,20", "95 20 58 20 8d 20 0e 0a 00 2c 2c 0e 14 00"},
      {"RUN \"A\",10", "8a 20 22 41 22 2c 0e 0a 00"},
      {"RESTORE 10", "8c 20 0e 0a 00"},
      {"RETURN 10", "8e 20 0e 0a 00"},
      {"RESUME 0", "a8 20 0e 00 00"},
      {"LIST ,10", "93 20 2c 0e 0a 00"},
      {"LLIST 10-", "9e 20 0e 0a 00 ea"},
      {"DELETE -10", "a9 20 ea 0e 0a 00"},
      {"EDIT 10", "a6 20 0e 0a 00"},
      {"AUTO 10,20", "aa 20 0e 0a 00 2c 0e 14 00"},
      {"RENUM 100,,10", "ab 20 0e 64 00 2c 2c 0e 0a 00"},
      {"ELSE 10", "3a a1 20 0e 0a 00"},
      {"ON ERROR GOTO 0", "95 20 a7 20 89 20 0e 00 00"},
      // ERL is compared with line numbers, through operators.
      {"A=ERL<>10", "41 e7 d4 e8 e6 0e 0a 00"},
      {"A=ERL=(10)", "41 e7 d4 e7 28 0e 0a 00 29"},
      {"A=ERL<10 OR ERL>=20",
       "41 e7 d4 e8 0e 0a 00 20 ef 20 d4 e6 e7 0e 14 00"},
      {"A=10=ERL", "41 e7 0f 0a e7 d4"},
      {"A=ERL AND 10", "41 e7 d4 20 ee 20 0f 0a"},
      // A name, a keyword or a colon ends the line numbers; a string does not.
      {"GOTO 10,X,20", "89 20 0e 0a 00 2c 58 2c 0f 14"},
      {"GOTO PRINT 5", "89 20 91 20 16"},
      {"GOTO 10:20", "89 20 0e 0a 00 3a 32 30"},
      {"GOTO \"x\" 5", "89 20 22 78 22 20 0e 05 00"},
      {"IF X THEN PRINT 10", "8b 20 58 20 cd 20 91 20 0f 0a"},
      {"GOTO#5", "89 23 0e 05 00"},
      {"GOTO &H10,20", "89 20 0c 10 00 2c 0e 14 00"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, LineNumberDigitsAndPoints) {
  const Case cases[] = {
      // Blanks inside are read over; a number ends before the digit that
      // would take it past 65529, and the next one begins there.
      {"GOTO 10 20", "89 20 0e fc 03"},
      {"GOTO 10 ,20", "89 20 0e 0a 00 20 2c 0e 14 00"},
      {"GOTO 65529", "89 20 0e f9 ff"},
      {"GOTO 65535", "89 20 0e 99 19 0e 05 00"},
      {"GOTO 1234567", "89 20 0e 39 30 0e 43 00"},
      {"THEN 10 20 30", "cd 20 0e db 27 0e 00 00"},
      {"GOTO 010", "89 20 0e 0a 00"},
      // No point, suffix or exponent belongs to a line number; a point
      // stands for the current line.
      {"GOTO 10.5", "89 20 0e 0a 00 2e 0e 05 00"},
      {"GOTO .", "89 20 2e"},
      {"LIST .-20", "93 20 2e ea 0e 14 00"},
      {"GOTO 10!", "89 20 0e 0a 00 21"},
      {"GOTO 1E3", "89 20 0e 01 00 45 33"},
      {"GOTO 1!5,6", "89 20 0e 01 00 21 35 2c 17"},
  };
  expect_tokenized(cases);
}

TEST(Tokenizer, DigitsThatStayDigits) {
  const Case cases[] = {
      // After a name, its suffix, a colon and most punctuation, digits are
      // no number (but after # ( ) , ; [ and operators they are), blanks
      // and strings between or not.
      {"PRINT X 50", "91 20 58 20 35 30"},
      {"PRINT X 1.5", "91 20 58 20 31 2e 35"},
      {"A=X$5", "41 e7 58 24 35"},
      {"A=X%5", "41 e7 58 25 35"},
      {"A=X!5", "41 e7 58 21 35"},
      {"A=X#5", "41 e7 58 23 16"},
      {"A=X(5", "41 e7 58 28 16"},
      {"A=X) 50", "41 e7 58 29 20 0f 32"},
      {"A=X;5", "41 e7 58 3b 16"},
      {"A=X[5", "41 e7 58 5b 16"},
      {"A=X]5", "41 e7 58 5d 35"},
      {"A=X@5", "41 e7 58 40 35"},
      {"A=X:5", "41 e7 58 3a 35"},
      {"PRINT:5", "91 3a 35"},
      {"A=X.5", "41 e7 58 2e 35"},
      {"A=X\"\" 5", "41 e7 58 22 22 20 35"},
      {"A=(\"\"5", "41 e7 28 22 22 16"},
      {"A=1\x01"
       "5",
       "41 e7 12 20 35"},
      {"A=1% 5", "41 e7 12 20 16"},
      {"A=&H1 5", "41 e7 0c 01 00 20 16"},
      {"A=ERR 5", "41 e7 d5 20 16"},
      {"A=FNX 5", "41 e7 d1 58 20 35"},
      {".5", "1d 00 00 00 80"},
  };
  expect_tokenized(cases);
}

// Where PC-BASIC stores what the program does not mean, the interpreter's
// meaning is kept.
TEST(Tokenizer, DifferencesFromPcBasic) {
  const Case cases[] = {
      // Zero with an exponent is zero; PC-BASIC stores a tiny number, or
      // the largest one (0E96).
      {"A=0E5", "41 e7 1d 00 00 00 00"},
      {"A=.E5", "41 e7 1d 00 00 00 00"},
      {"A=0E96", "41 e7 1d 00 00 00 00"},
      {"A=0D1", "41 e7 1f 00 00 00 00 00 00 00 00"},
      // A control character ends a number as anywhere else; PC-BASIC makes
      // the number zero when the character is 1C, 1D or 1F.
      {"A=1\x1c"
       "5",
       "41 e7 12 20 35"},
      {"PRINT 9050\x1d", "91 20 1c 5a 23 20"},
      // Octal digits are read across blanks; PC-BASIC stops with an error
      // of its own.
      {"A=&O7 7", "41 e7 0b 3f 00"},
      {"A=&1 2", "41 e7 0b 0a 00"},
  };
  expect_tokenized(cases);
}

}  // namespace
}  // namespace kv::list
