#include "short/name_scan.h"

#include <gtest/gtest.h>

namespace kv::short_names {
namespace {

std::vector<std::string> names_in(std::string_view record) {
  std::vector<std::string> names;
  for (const NameRun& run : find_names(record)) names.push_back(run.name);
  return names;
}

using Names = std::vector<std::string>;

struct Case {
  std::string record;
  Names names;
};

void expect_names(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(names_in(c.record), c.names) << c.record;
}

TEST(FindNames, ReadsNamesOutsideStringsAndComments) {
  expect_names({
      {"PRINT X, Y2", {"X", "Y2"}},
      {"print x", {"X"}},
      {"FOR I=1 TO 10", {"I"}},
      {"FORI=1 TO 10", {"FORI"}},  // a keyword run on is a name, as in BASIC
      {"THEN100", {"THEN100"}},
      {"GOTO 100", {}},
      {"GOSUB 200", {}},
      {"ON N GOTO 10,20", {"N"}},
      {"10 FORMAT=1", {"FORMAT"}},
      {"A$=\"COUNT\":B=LEN(A$)", {"A$", "B", "A$"}},
      {"PRINT \"UNCLOSED AB", {}},
      {"X=1 'COUNT IT", {"X"}},
      {"X=1:REM Y", {"X"}},
      {"REM anything", {}},
      {"Y=FNAREA(W)", {"Y", "W"}},
      {"PRINT#1,A", {"A"}},
      {"GET#1", {}},
      {"A.B_1=2", {"A.B_1"}},
      {"A$B", {"A$", "B"}},
      {"DIM A(3):A=A(1)", {"A", "A", "A"}},
      {"count=Count+COUNT", {"COUNT", "COUNT", "COUNT"}},
      {"PRINT\tAB", {"AB"}},
      {"X=&HFF:Y=2", {"X", "Y"}},
      {"DEFINT A-Z", {}},
      {"DEFSTR S,T:ST=1", {"ST"}},
      {"DEFAULT=1", {}},
  });
}

TEST(FindNames, CutsLongNamesToFortyCharacters) {
  const std::string letters45(45, 'Q');
  EXPECT_EQ(names_in(letters45 + "=1"), Names{std::string(40, 'Q')});
  // The type suffix of an over-long name stays part of it, so that the
  // new name keeps the variable's type.
  EXPECT_EQ(names_in(std::string(44, 'Q') + "$=\"\""),
            Names{std::string(40, 'Q') + "$"});
}

TEST(FindNames, ReportsWhereEachRunStands) {
  const std::vector<NameRun> runs = find_names("10 TOTAL=total1+x");
  const std::vector<NameRun> expected = {
      {3, 8, "TOTAL"}, {9, 15, "TOTAL1"}, {16, 17, "X"}};
  EXPECT_EQ(runs, expected);
}

// Each case below was read wrongly before the rule it is listed under;
// the comment says what was found then.

TEST(FindNames, PassesOverNumbersAsAWhole) {
  expect_names({
      {"Z=1E10", {"Z"}},            // was Z, E10
      {"Z=1E+5", {"Z"}},            // was Z, E
      {"Z=1.5d-3#+Q", {"Z", "Q"}},  // was Z, D, Q
      {"Z=2.5E3!*A", {"Z", "A"}},   // was Z, E3!, A
      {"Z=10E", {"Z", "E"}},        // no exponent digit: E is a name
      {"IF Z=1ELSE 20", {"Z"}},
      {"100 PRINT E1", {"E1"}},
  });
}

TEST(FindNames, EndsRadixConstantsAtTheirLastDigit) {
  expect_names({
      {"X=&HFF+Y", {"X", "Y"}},         // was X
      {"X=&hff+ab", {"X", "AB"}},       // was X
      {"X=&HFFAB+CD", {"X", "CD"}},     // was X
      {"X=&O17+AB:H=1", {"X", "AB", "H"}},  // was X, then the skip to H
      {"X=&17+AB", {"X", "AB"}},        // was X
      {"X=&H1F:Y=2", {"X", "Y"}},
  });
}

TEST(FindNames, SkipsOnlyTheWordAfterDef) {
  expect_names({
      {"DEF FNA(B)=B*2", {"B", "B"}},              // was nothing
      {"DEF FNA(B) = B*2", {"B", "B"}},            // was the second B
      {"DEF FNG(Z)=P*(X1-X)", {"Z", "P", "X1", "X"}},  // was nothing
      {"DEF SEG=&HB800:POKE AD,1", {"AD"}},
      {"DEF SEG = 0", {}},
      {"DEF USR0=&H1000", {}},
      {"DEFINT A-Z:AB=1", {"AB"}},
  });
}

TEST(FindNames, EndsDataAtTheEndOfItsStatement) {
  expect_names({
      {"DATA ALPHA,BETA:X=1", {"X"}},           // was nothing
      {"DATA 1,2:TOTAL=5", {"TOTAL"}},          // was nothing
      {"DATA \"A:B\",C:Y=1", {"Y"}},            // the colon in quotes is data
      {"DATA IT'S:Y=1", {"Y"}},                 // an apostrophe is data too
      {"DATA ALPHA,BETA", {}},
      {"X=1:DATA AB", {"X"}},
      // DATA is the word only where no name character runs on: DATAX and
      // DATA.X are names, while a suffix opens the items, as DATA$="A"
      // does, $="A" being its item.
      {"DATAX=2:PRINT DATAX", {"DATAX", "DATAX"}},
      {"DATA.X=1:PRINT DATA.X", {"DATA.X", "DATA.X"}},
      {"DATA$=\"A\":X=1", {"X"}},
      // So is ELSE: XELSE is a name.
      {"XELSE=1:IF A THEN XELSE=2 ELSE PRINT XELSE",
       {"XELSE", "A", "XELSE", "XELSE"}},
  });
}

TEST(FindNames, LeavesTheInterpretersOwnWords) {
  expect_names({
      {"OPEN \"F\" FOR OUTPUT AS #1", {}},  // was OUTPUT
      {"OPEN \"F\" FOR APPEND AS #1", {}},  // was APPEND
      {"OPEN \"F\" FOR RANDOM ACCESS READ SHARED AS #1", {}},
      {"LOCK #1, ALL", {}},                 // was ALL
      {"UNLOCK #1", {}},
      {"PALETTE 1,2:PCOPY 1,0:LCOPY:NOISE 1,2,3", {}},
      {"CALLS SUBR(AB)", {"SUBR", "AB"}},
      {"TERM", {}},
      {"E=EXTERR(1)", {"E"}},
      {"X=USR0(5)", {"X"}},                 // was X, USR0
      {"X=USR(5)", {"X"}},
      {"LINE (0,0)-(XM,YM),1,BF", {"XM", "YM"}},  // was XM, YM, BF
      {"LINE (0,0)-(XM,YM),1,B", {"XM", "YM", "B"}},
      // The interpreter reads a reserved word with a suffix as the word.
      {"FIELD#2, 20 AS PARTNAME$", {"PARTNAME$"}},  // was FIELD#, PARTNAME$
      {"LOCATE%=1", {}},
  });
}

// Before, GO of GO TO and GO SUB was renamed as a variable, and SUB too.
// The cases follow the interpreter: one blank before SUB; before TO one
// blank and no name character after it, or more blanks.
TEST(FindNames, ReadsGoToAndGoSubWrittenApart) {
  expect_names({
      {"GO TO 100", {}},
      {"GO  TO 100", {}},
      {"GO SUB 100", {}},
      {"go sub 100", {}},
      {"Go To 100", {}},
      {"ON N GO TO 10,20", {"N"}},
      {"IF A THEN GO TO 10 ELSE GO SUB 20", {"A"}},
      {"GO TO:X=1", {"X"}},
      // What follows SUB, or TO after more blanks, is the next word.
      {"GO SUBTOTAL", {"TOTAL"}},
      {"GO  TOTAL", {"TAL"}},
      // Variables GO and SUB or TOTAL: PRINT GO  SUB prints both.
      {"PRINT GO  SUB", {"GO", "SUB"}},
      {"PRINT GO TOTAL", {"GO", "TOTAL"}},
      {"GO=1:PRINT GO", {"GO", "GO"}},
      {"GO", {"GO"}},
      {"GO$ SUB 1", {"GO$", "SUB"}},
      {"GOOD TO", {"GOOD"}},
  });
}

LetterSet letters(std::string_view list) {
  LetterSet set = 0;
  for (char c : list) set |= LetterSet{1} << (c - 'A');
  return set;
}

Declaration ints(std::string_view list) { return {'%', letters(list)}; }

TEST(ScanRecord, NotesTheLettersOfTypeDeclarations) {
  struct Declarations {
    std::string record;
    std::vector<Declaration> declared;
  };
  const Declarations cases[] = {
      {"DEFINT A-Z", {ints("ABCDEFGHIJKLMNOPQRSTUVWXYZ")}},
      {"DEFINT I-N:DEFSTR S", {ints("IJKLMN"), {'$', letters("S")}}},
      {"defdbl a - c, x,Z", {{'#', letters("ABCXZ")}}},
      {"DEFSNG Q 'R", {{'!', letters("Q")}}},
      {"PRINT \"DEFINT A\"", {}},
      {"DEFAULT=1", {}},
      {"DEFINT Z-A", {ints("")}},
  };
  for (const Declarations& c : cases)
    EXPECT_EQ(scan_record(c.record).declarations, c.declared) << c.record;
}

// Before, these names were renamed here and not where the other program or
// the DRAW string refers to them.
TEST(ScanRecord, NotesTheNamesReferredToFromOutsideTheCode) {
  struct Case {
    std::string record;
    std::vector<std::string> shared;
  };
  const Case cases[] = {
      {"COMMON A, TOTAL, NAMES$():X=1", {"A", "TOTAL", "NAMES$"}},
      {"X=1:COMMON COUNT", {"COUNT"}},
      {"DRAW \"U=SIZE;R=len%;\"", {"SIZE", "LEN%"}},
      // The X of XPOS could be DRAW's X too: POS (a reserved word) counts.
      {"MOVE$=\"BM=XPOS;,=YPOS;\":DRAW MOVE$", {"XPOS", "POS", "YPOS"}},
      {"PLAY \"T=TEMPO;O3C\"", {"TEMPO"}},
      {"PRINT \"A=B\";C", {}},       // no semicolon: no variable
      {"PRINT A=B;C", {}},           // code, not a string
      {"COMMONER=1", {}},            // not the word COMMON
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan_record(c.record).shared, c.shared) << c.record;
}

// Each of these names was renamed before, and DRAW or PLAY then read
// another variable.
TEST(ScanRecord, NotesTheVariablesOfDrawAndPlayStrings) {
  struct Case {
    std::string record;
    std::vector<std::string> shared;
  };
  const Case cases[] = {
      // DATA items are strings, quoted or not.
      {"DATA \"U=SIZE;\"", {"SIZE"}},
      {"DATA U=SIZE;,R=STEPS;:X=1", {"SIZE", "STEPS"}},
      {"DATA \"A:B\",\"=IN:SIDE;\":Y=\"=OUT;\"", {"OUT"}},
      // X runs a string variable as part of the string.
      {"DRAW \"XSHAPE$;\"", {"SHAPE$"}},
      {"PLAY \"x tune$ ;O3\"", {"TUNE$"}},
      {"DRAW \"BXSHAPE$;\"", {"SHAPE$"}},
      {"DRAW \"X1;\"", {}},
      // Blanks may stand around the name, as DRAW and PLAY skip them.
      {"DRAW \"R= SIZE ;\"", {"SIZE"}},
      // An array element, its subscripts numbers or variables.
      {"DRAW \"R=L(I);\"", {"L", "I"}},
      {"DRAW \"R=L( 2 , J );U=M[K];\"", {"L", "J", "M", "K"}},
      {"DRAW \"R=L(M(N),1);\"", {"L", "M", "N"}},
      {"DRAW \"R=L(I)\"", {}},   // no semicolon
      {"DRAW \"R=L(I;\"", {}},   // no closing bracket
      {"DRAW \"R=L(;\"", {}},
      {"DRAW \"R=L();\"", {}},
      // The name is cut to 40 characters, the suffix kept.
      {"PLAY \"X" + std::string(45, 'T') + "$;\"",
       {std::string(40, 'T') + "$"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan_record(c.record).shared, c.shared) << c.record;
}

TEST(ScanRecord, NotesThatChainAllSharesEveryName) {
  const std::pair<const char*, bool> cases[] = {
      {"CHAIN \"NEXT\",,ALL", true},
      {"chain merge \"NEXT\",100,all,delete 100-200", true},
      {"CHAIN \"NEXT\",100", false},
      {"CHAIN MERGE \"NEXT\",100", false},
      {"LOCK #1, ALL", false},
      {"CHAIN \"NEXT\":LOCK #1,ALL", false},
      {"PRINT \"CHAIN ALL\"", false},
      {"REM CHAIN \"NEXT\",,ALL", false},
  };
  for (const auto& [record, shares_all] : cases)
    EXPECT_EQ(scan_record(record).shares_all, shares_all) << record;
}

}  // namespace
}  // namespace kv::short_names
