// The report's sections as a user reads them, each for tables of small
// programs: the program's records, then the rows its section shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "xref/cross_referencer.h"
#include "xref/reports.h"

namespace kv::xref {
namespace {

// The program's lines, each made a record with its line end.
std::vector<std::string> records(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // An empty string becomes a record holding nothing but its line end. It still takes a place in
  // the file, which is why a GOSUB in the fourth string is named #4 although the third is empty.
  for (const std::string& line : lines) out.push_back(line + "\n");
  return out;
}

// Goes from program lines to the finished text report in memory, so a test covers both the
// gathering of facts and the wording and layout of the rows.
std::string report_of(const std::vector<std::string>& lines) {
  return text_report({"PROG.BAS", "0"}, cross_reference(records(lines)));
}

// The rows of the section whose heading begins "** <number>.", without
// the heading and the blank lines.
std::vector<std::string> section(const std::string& report, int number) {
  std::istringstream in(report);
  std::vector<std::string> rows;
  // The full stop after the number keeps section 1 from matching a heading that begins "** 10.".
  const std::string start = "** " + std::to_string(number) + ".";
  bool inside = false;
  for (std::string row; std::getline(in, row);) {
    if (row.starts_with("** ")) {
      // Assigned at each heading rather than only set, so the next heading also closes the wanted
      // section. Rows before the first heading are dropped because `inside` starts out false.
      inside = row.starts_with(start);
      continue;
    }
    // Dropping blank rows leaves the spacing between rows untested. The leading blanks of a row
    // are kept, so column alignment is part of what the tests compare.
    if (inside && !row.empty()) rows.push_back(row);
  }
  return rows;
}

// One program, its lines given without line ends, and the exact rows expected of it, in order.
struct Case {
  std::vector<std::string> program;
  std::vector<std::string> rows;
};

// Compares the whole section, so a surplus row fails as a missing one does. A section that is
// absent gives no rows at all, so an expectation should name at least one row, such as "   None.".
// A failed case prints its full report, and the remaining cases still run.
void check(int number, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string report = report_of(c.program);
    EXPECT_EQ(section(report, number), c.rows) << report;
  }
}

TEST(LineReferences, ListEachTargetWithTheLinesAndKeywordsThatReferToIt) {
  check(1, {
      {{"10 ON ERROR GOTO 900", "20 ON X GOTO 100, 200", "30 GOSUB 100",
        "40 IF X THEN 100 ELSE 200", "50 RESTORE 100: RUN 200",
        "100 RETURN 200", "200 END", "900 RESUME 100"},
       {"   LINE  REFERRED TO FROM",
        "    100  20 ON...GOTO, 30 GOSUB, 40 THEN, 50 RESTORE, 900 RESUME",
        "    200  20 ON...GOTO, 40 ELSE, 50 RUN, 100 RETURN",
        "    900  10 ON ERROR"}},
      // Lower case, GO TO written apart, ON ... GOSUB, event traps.
      {{"10 go to 30: Gosub 30", "20 on key(1) gosub 30:on x go sub 30,30",
        "30 return"},
       {"   LINE  REFERRED TO FROM",
        "     30  10 GOTO, 10 GOSUB, 20 ON...GOSUB (3)"}},
      // ERL in either order, LIST, DELETE, EDIT and LLIST.
      {{"10 IF ERL = 20 OR 30 <> ERL THEN 40", "20 LIST 10-30: LLIST -40",
        "30 DELETE 40-: EDIT 20", "40 END"},
       {"   LINE  REFERRED TO FROM", "     10  20 LIST",
        "     20  10 ERL, 30 EDIT", "     30  10 ERL, 20 LIST",
        "     40  10 THEN, 20 LLIST, 30 DELETE"}},
      // Blanks inside a number, as the interpreter reads them.
      {{"10 ON X GOTO 20, 20 30", "20 END", "2030 END"},
       {"   LINE  REFERRED TO FROM", "     20  10 ON...GOTO",
        "   2030  10 ON...GOTO"}},
      // An un-numbered line refers by its place in the file.
      {{"10 PRINT", "GOTO 10", "", "GOSUB 10"},
       {"   LINE  REFERRED TO FROM", "     10  #2 GOTO, #4 GOSUB"}},
      // A number that ERL is compared with by < or > need not be a line.
      {{"10 IF ERL > 15 THEN END", "20 END"},
       {"   LINE  REFERRED TO FROM",
        "     15  10 ERL (no line 15: the boundary of an ERL comparison)"}},
  });
}

TEST(LineReferences, ListNothingThatIsNoReference) {
  // Numbers in strings, DATA and comments do not count, nor does GOTO inside the longer name
  // XGOTO. The 0 of ON ERROR GOTO 0 and RESUME 0 is no line number, and ERL; 20 merely prints two
  // values instead of comparing them.
  check(1, {
      {{"10 PRINT \"GOTO 20\": REM GOSUB 20", "20 DATA GOTO 20: ' THEN 20",
        "30 ON ERROR GOTO 0: RESUME 0", "40 XGOTO = 20: PRINT ERL; 20"},
       {"   None."}},
  });
}

TEST(UndefinedTargets, AreReportedInKvRenumsWords) {
  // Blanks and leading zeros go before the number is reported, so "0 0 7" reads as 7. The rows
  // follow the order of the references, not of the numbers: 99, 7, 70000. The last is more than 16
  // bits can hold and must still appear in full. A boundary that ERL is compared with by > is not
  // an undefined line.
  check(2, {
      {{"10 GOTO 99", "20 GOSUB 10: RESTORE 0 0 7", "GOTO 70000"},
       {"   Undefined line 99 in 10", "   Undefined line 7 in 20",
        "   Undefined line 70000 in #3"}},
      {{"10 IF ERL > 15 THEN GOTO 10"}, {"   None."}},
  });
}

TEST(Subroutines, ListTheirCallers) {
  check(3, {
      {{"10 GOSUB 100: GOSUB 200", "20 ON X GOSUB 100, 200", "30 GOSUB 100",
        "40 GOTO 200", "100 RETURN", "200 RETURN"},
       {"   SUBROUTINE  CALLED FROM", "          100  10, 20, 30",
        "          200  10, 20",
        "Possibly unreachable (ON ERROR, CHAIN MERGE and computed jumps may "
        "still",
        "reach them):", "   None."}},
  });
}

TEST(UnreachableLines, FollowALineThatCannotGoOnUntilALineReferredTo) {
  const std::string head =
      "Possibly unreachable (ON ERROR, CHAIN MERGE and computed jumps may "
      "still";
  // Puts the fixed rows of section 3 around the unreachable lines. It suits only programs without
  // GOSUB, since it expects "No subroutines."; when no line is unreachable the caller passes "
  // None." itself.
  const auto rows = [&](std::vector<std::string> listed) {
    std::vector<std::string> out = {"   No subroutines.", head, "reach them):"};
    out.insert(out.end(), listed.begin(), listed.end());
    return out;
  };
  check(3, {
      {{"10 GOTO 40", "20 PRINT", "30 PRINT", "40 END", "50 PRINT"},
       rows({"   20, 30 (after GOTO in 10)", "   50 (after END in 40)"})},
      // A comment after the last statement changes nothing; lines of DATA
      // and comments alone do nothing and are not listed.
      {{"10 RESUME NEXT ' back", "20 DATA 1", "30 REM", "40 PRINT"},
       rows({"   40 (after RESUME in 10)"})},
      // STOP, RETURN, RUN, SYSTEM and CHAIN end the flow too.
      {{"1 ON X GOTO 30, 50, 70, 90", "10 STOP", "20 PRINT", "30 RETURN",
        "40 PRINT", "50 RUN", "60 PRINT", "70 SYSTEM", "80 PRINT",
        "90 CHAIN \"B\"", "100 PRINT"},
       rows({"   20 (after STOP in 10)", "   40 (after RETURN in 30)",
             "   60 (after RUN in 50)", "   80 (after SYSTEM in 70)",
             "   100 (after CHAIN in 90)"})},
      // IF ... THEN ... ELSE ends the flow when both ways end it.
      {{"10 IF X THEN 30 ELSE 40", "20 PRINT", "30 IF X GOTO 40 ELSE END",
        "35 PRINT", "40 IF X THEN PRINT: GOTO 10 ELSE RETURN", "50 PRINT"},
       rows({"   20 (after IF in 10)", "   35 (after IF in 30)",
             "   50 (after IF in 40)"})},
      // Flows that may go on: a condition, ON ... GOTO, a statement
      // behind the jump, ELSE that goes on.
      {{"10 IF X THEN END", "20 ON X GOTO 10", "40 IF X THEN 10 ELSE PRINT",
        "50 GOTO 60: PRINT", "60 IF X THEN 10 ELSE 20 ELSE 30", "70 PRINT"},
       rows({"   None."})},
      // Un-numbered lines cannot be referred to.
      {{"10 END", "PRINT", "20 PRINT"},
       rows({"   #2, 20 (after END in 10)"})},
  });
}

TEST(Variables, ListWhereEachIsSetAndRead) {
  // SWAP counts as setting both variables but not as reading them, so B stays "never" read. NEXT
  // does both, while FOR only sets. A subscript is read even where its array is set: INPUT M$(N)
  // sets M$() and reads N. In the second program GET #1 sets F$ because FIELD tied it to file 1,
  // PUT reads the array P(), and DRAW reads D, which is named inside its string. DIM alone sets
  // nothing.
  check(4, {
      {{"10 LET A = 1: B = A + C", "20 INPUT \"N\"; N, M$(N)",
        "30 LINE INPUT #1, L$: INPUT #F, G", "40 READ R: FOR I = 1 TO N",
        "50 NEXT I: SWAP A, B"},
       {"A (single)", "   set:   10 LET, 50 SWAP", "   read:  10",
        "B (single)", "   set:   10 =, 50 SWAP", "   read:  never",
        "C (single)", "   set:   never", "   read:  10",
        "F (single)", "   set:   never", "   read:  30",
        "G (single)", "   set:   30 INPUT", "   read:  never",
        "I (single)", "   set:   40 FOR, 50 NEXT", "   read:  50",
        "L$ (string)", "   set:   30 LINE INPUT", "   read:  never",
        "M$() (string array, not dimensioned: 0 to 10)",
        "   set:   20 INPUT", "   read:  never",
        "N (single)", "   set:   20 INPUT", "   read:  20, 40",
        "R (single)", "   set:   40 READ", "   read:  never",
        "What looks wrong:", "   Read but never set:", "      C, F",
        "   Set but never read:", "      B, G, L$, M$(), R",
        "   Differ only by a type suffix: none",
        "   Both an array and a scalar: none",
        "   One variable where two characters count: none"}},
      // Files, strings, graphics, functions, COMMON.
      {{"10 DIM P(5): FIELD #1, 20 AS F$: LSET F$ = X$: GET #1, 2",
        "20 MID$(S$, 2) = \"A\": GET (0, 0)-(9, 9), P: PUT (0, 0), P",
        "30 DEF FNY(Z) = Z * 2: COMMON K: DRAW \"=D;\""},
       {"D (single)", "   set:   never", "   read:  30",
        "F$ (string)", "   set:   10 FIELD, 10 LSET, 10 GET #",
        "   read:  never",
        "K (single)", "   set:   30 COMMON", "   read:  never",
        "P() (single array, DIM in 10)", "   set:   20 GET",
        "   read:  20", "S$ (string)", "   set:   20 MID$",
        "   read:  never", "X$ (string)", "   set:   never",
        "   read:  10", "Z (single)", "   set:   30 DEF FN",
        "   read:  30", "What looks wrong:", "   Read but never set:",
        "      D, X$", "   Set but never read:", "      F$, K, S$",
        "   Differ only by a type suffix: none",
        "   Both an array and a scalar: none",
        "   One variable where two characters count: none"}},
  });
}

TEST(Variables, JoinTheSpellingsOfOneVariableAndKeepTheOthersApart) {
  check(4, {
      {{"10 DEFINT I: RATE = 1: rate! = 2: I% = 3: PRINT I, A, A$, A(1)",
        "20 COUNT = 1: COST = 2: PRINT COUNT + COST"},
       {"A (single)", "   set:   never", "   read:  10",
        "A() (single array, not dimensioned: 0 to 10)",
        "   set:   never", "   read:  10",
        "A$ (string)", "   set:   never", "   read:  10",
        "COST (single)", "   set:   20 =", "   read:  20",
        "COUNT (single)", "   set:   20 =", "   read:  20",
        "I% (integer)", "   spelt: I%, I", "   set:   10 =",
        "   read:  10", "RATE (single)", "   spelt: RATE, rate!",
        "   set:   10 =", "   read:  never",
        "What looks wrong:", "   Read but never set:",
        "      A, A(), A$", "   Set but never read: RATE",
        "   Differ only by a type suffix: A and A$",
        "   Both an array and a scalar: A",
        "   One variable where two characters count: COST and COUNT (CO)"}},
  });
}

TEST(Keywords, CountEachWithItsLinesAndTheMachinesApart) {
  check(5, {
      {{"10 screen 1: print \"A\": ? 2", "20 LINE INPUT A$: LINE (0,0)-(9,9)",
        "30 PRINT #1, A$: PRINT#1, 2: GET #1, 1: GET (0,0)-(1,1), B",
        "40 DEF SEG = 0: POKE 0, PEEK(1): SOUND 100, 1: LPRINT",
        "50 OPEN \"F\" FOR INPUT AS 1: GO TO 10"},
       {"   KEYWORD     COUNT  LINES", "   AS              1  50",
        "   FOR             1  50", "   GOTO            1  50",
        "   INPUT           1  50", "   LINE INPUT      1  20",
        "   PRINT           2  10",
        "Tied to the machine (screen, sound, memory and ports, files, "
        "printer, devices):",
        "   KEYWORD  COUNT  NEEDS             LINES",
        "   DEF SEG      1  memory and ports  40",
        "   GET          1  screen            30",
        "   GET #        1  files             30",
        "   LINE         1  screen            20",
        "   LPRINT       1  printer           40",
        "   OPEN         1  files             50",
        "   PEEK         1  memory and ports  40",
        "   POKE         1  memory and ports  40",
        "   PRINT #      2  files             30",
        "   SCREEN       1  screen            10",
        "   SOUND        1  sound             40"}},
  });
}

TEST(Counts, CountLinesStatementsCommentsVariablesAndJumps) {
  // The empty record is not a line, which leaves 4. THEN 10 and the two GOSUB targets make 3
  // jumps; RESTORE 10 names a line without going there, so it raises only the references, to 4.
  check(6, {
      {{"10 REM start", "20 A = 1: PRINT A ' show", "",
        "30 IF A THEN 10 ELSE PRINT: RESTORE 10", "40 ON A GOSUB 10, 20"},
       {"   Lines             4", "   Statements        7",
        "   Comments          2", "   Variables         1",
        "   Jumps             3", "   Line references   4",
        "   Undefined targets 0"}},
  });
}

// The rows at the top of the report, before the first section.
std::vector<std::string> notes(const std::string& report) {
  std::istringstream in(report);
  std::vector<std::string> rows;
  // The heading of section 1 ends the search, so indented rows of the sections cannot be mistaken
  // for the continuation of a note, which is known by its six leading blanks.
  for (std::string row; std::getline(in, row) && !row.starts_with("** 1.");)
    if (row.starts_with("NOTE") || row.starts_with("      ")) rows.push_back(row);
  return rows;
}

TEST(Notes, TellOfLinesOutOfOrderUnNumberedLinesAndMixedTypes) {
  // The last program expects no rows: a program in order, with nothing doubtful in it, must get no
  // note. In the DEFINT I-N case only K is named, as it is the one letter of that range that an
  // earlier name begins with. With ERL + 10 = 20 the number compared is not ERL's own value, so a
  // note replaces the references.
  const struct {
    std::vector<std::string> program;
    std::vector<std::string> rows;
  } cases[] = {
      {{"20 GOTO 10", "10 END"},
       {"NOTE: Line numbers out of order: 10 follows 20 (record #2).",
        "NOTE: The lines are listed as they stand; the interpreter would load "
        "them in",
        "      the order of their numbers, a repeated number's last line in "
        "place of the",
        "      ones before it (1 lines out of order or repeated)."}},
      {{"10 PRINT", "10 END"},
       {"NOTE: Line numbers repeated: 10 stands twice (record #2).",
        "NOTE: The lines are listed as they stand; the interpreter would load "
        "them in",
        "      the order of their numbers, a repeated number's last line in "
        "place of the",
        "      ones before it (1 lines out of order or repeated)."}},
      {{"10 PRINT", "PRINT"},
       {"NOTE: 1 lines without a number are named by their place among the "
        "records of",
        "      the file, as #12 is the twelfth."}},
      {{"10 DEFINT I: DEFSTR I"},
       {"NOTE: DEFtype statements give the letter I more than one type: its "
        "names",
        "      without a suffix are typed as the statements stand in the "
        "text."}},
      {{"10 K = 1", "20 DEFINT I-N: DEFINT K"},
       {"NOTE: DEFINT on line 20 lists letters that names before it begin "
        "with (K):",
        "      where those lines run first, their names are other variables "
        "than the",
        "      ones listed."}},
      {{"10 ON ERROR GOTO 30", "20 ERROR 5", "30 IF ERL + 10 = 20 THEN END"},
       {"NOTE: The comparison with ERL in 30 cannot be read for sure: its "
        "numbers may",
        "      name lines, and are not listed as references."}},
      {{"10 PRINT"}, {}},
  };
  // `check` picks a section by its number, and the notes stand before the first one, so these
  // cases need a loop of their own.
  for (const auto& c : cases) {
    const std::string report = report_of(c.program);
    EXPECT_EQ(notes(report), c.rows) << report;
  }
}

}  // namespace
}  // namespace kv::xref
