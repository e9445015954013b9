// Lines listed as PC-BASIC lists the same bytes (--convert=A), but for the
// places where kv-list lists what the program holds, each named.
#include "list/lister.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::list {
namespace {

using namespace std::string_literals;

struct Case {
  std::uint16_t number;
  std::string body;
  std::string listed;
};

void expect_listed(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(list_line({c.number, c.body}), c.listed) << c.listed;
}

TEST(Lister, PutsBlanksAroundKeywordsAsListDoes) {
  expect_listed({
      {10, "A\x81" "B", "10 A END B"},
      {10, "A\xd0Q", "10 A USRQ"},        // never a blank behind USR, FN
      {10, "\xd0\x81", "10 USREND"},      // nor in front of what follows
      {10, "1\x81(", "10 1 END("},
      {10, "\x84&h55", "10 DATA &h55"},
      {10, "\x97 \xd1" "A(X)\xe7X\xeb\x13", "10 DEF FNA(X)=X*2"},
      {10, "\x91 \xce" "10) \xd2 3);", "10 PRINT TAB(10) SPC( 3);"},
      {10, "\xd8(A$,B$)", "10 INSTR(A$,B$)"},
      {10, "\x91 1\xee" "A \xef" "B", "10 PRINT 1 AND A OR B"},
      {10, "A\x81=", "10 A END ="},       // a typed = takes the blank
      {10, "A\x81\xe7", "10 A END="},     // the token of = does not
      {10, "\xd6\xd9x", "10 STRING$'x"},
      {10, "A\x81\xd9x", "10 A END 'x"},
      {10, "\x91:\xa1", "10 PRINTELSE"},
      {10, "\xff\x83(A$,1)\xe7\"X\"", "10 MID$(A$,1)=\"X\""},
  });
}

TEST(Lister, LeavesOutWhatTheTokenizerAddsAndListDoesNotShow) {
  expect_listed({
      {10, "\x8b X\xe6\xe7\x12 \xcd \x91 X:\xa1 \x0e\x14\x00"s,
       "10 IF X>=1 THEN PRINT XELSE 20"},
      {10, "\x91 \"A\x81\":\x8f\xd9 \x81 comment",
       "10 PRINT \"A\x81\"' \x81 comment"},
      {10, "A:\x8f\xd9x", "10 A'x"},
      {10, "A:\x8fx", "10 A:REMx"},
      {10, "\x8f\xd9x", "10 REM\xd9x"},
      {10, "\xd9\x81", "10 '\x81"},
      {10, "::\xa1", "10 :ELSE"},
      {10, "\xb1\xe9 X\xe8\x1b", "10 WHILE X<10"},
      {10, "\xb1\xe9X", "10 WHILEX"},
      {10, "\xb1X", "10 WHILE X"},
  });
}

TEST(Lister, ListsEveryNumberInItsForm) {
  expect_listed({
      {10, "\x91\x0c\xff\x00"s, "10 PRINT &HFF"},
      {10, "\x91\x1c\xfb\xff", "10 PRINT -5"},
      {10, "\x91\x1d\x00\x00\xc0\x81"s, "10 PRINT -1.5"},
      {10, "X=\x1f\x00\x00\x00\x00\x00\x00\x40\x81"s, "10 X=1.5#"},
      {10, "\x0b\xff\xff \x0b\x00\x00"s, "10 &O177777 &O0"},
      {10, "\x0f\xff\x11\x1b", "10 255010"},
      {10, "\x89 \x0e\xf9\xff", "10 GOTO 65529"},
      {10, "\x0d\x34\x12", "10 4660"},
      {10, "\x1c\x00\x80"s, "10 -32768"},
      {10, "\x91\x1f\x00\x00\x00\x00\x00\x00\x40\x81\x81"s, "10 PRINT 1.5#END"},
      {10, "\x91\x1d\x00\x00\x40\x81\x81"s, "10 PRINT 1.5 END"},
      // A number's token ends the line: nothing behind its bytes is read
      // (the bodies are long enough to lie outside the string's own room).
      {10, "\x91 \"ABCDEFGHIJKLMNOP\";\x12", "10 PRINT \"ABCDEFGHIJKLMNOP\";1"},
      {10, "\x91 \"ABCDEFGHIJKLMNOP\";\x0f\x0c",
       "10 PRINT \"ABCDEFGHIJKLMNOP\";12"},
  });
}

TEST(Lister, PassesOtherBytesAsTheyAreStored) {
  expect_listed({
      {0, " \x8f zero", "0 REM zero"},  // line 0 loses one blank
      {0, "  A", "0  A"},
      {0, " \tA", "0\tA"},
      {10, "\tA", "10\tA"},  // no blank behind the number before a tab
      {10, "", "10 "},
      {10, "A\nB", "10 A\n\rB"},
      {10, "\x91\"a\nb\"", "10 PRINT\"a\nb\""},
      {10, "\xfe\xa4", "10 \xfeSWAP"},  // no keyword pair: the prefix raw
      {10, "\xfd\x87", "10 \xfdREAD"},
      {10, "\x91\xff", "10 PRINT \xff"},
      {10, "\x9a\x81\xf5", "10 \x9a" "END \xf5"},
      {10, "\x84 1,2,\x8e", "10 DATA 1,2,RETURN"},
      {10, "\x84 x\xa1y", "10 DATA xELSE y"},
      {10, "\x91\x10\x1e", "10 PRINT \x10\x1e"},
      {65529, "\x81", "65529 END"},
  });
}

// PC-BASIC lists these otherwise (in the comments); kv-list lists what
// the program holds.
TEST(Lister, ListsWhatTheProgramHoldsWherePcBasicDoesNot) {
  const std::string long_text(300, 'A');
  expect_listed({
      {10, "\xa1 20", "10 ELSE 20"},         // PC-BASIC: 10 LSE 20
      {10, "X=(\xa1", "10 X=(ELSE"},          // PC-BASIC: 10 X=ELSE
      {10, "\xd0\xa1", "10 USRELSE"},         // PC-BASIC: 10 USELSE
      {10, "\xb1\xe9\xe9X", "10 WHILE+X"},    // PC-BASIC: 10 WHILEX
      {10, "\x91\"\x11\x1d\"", "10 PRINT\"\x11\x1d\""},  // 01.399312E-34<
      {10, "\x8f\x0f\x13", "10 REM\x0f\x13"},  // PC-BASIC: 10 REM19
      {10, long_text, "10 " + long_text},      // PC-BASIC: 255 characters
  });
}

TEST(Lister, EndsEachLineWithCrLf) {
  EXPECT_EQ(list_program({{10, "\x81"}, {20, "\x91"}}),
            "10 END\r\n20 PRINT\r\n");
  EXPECT_EQ(list_program({}), "");
}

}  // namespace
}  // namespace kv::list
