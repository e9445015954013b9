#include "plain/comment.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::plain {
namespace {

struct FindCase {
  const char* record;
  int position;  // -1: no comment
  const char* form;
};

// Positions count in the whole record, line number included.
const FindCase kFindCases[] = {
    // Code that merely contains the letters of a form.
    {"100 PREMIUM=5\n", -1, ""},
    {"100 X=THEOREM\n", -1, ""},
    {"100 REMARKABLE=5\n", -1, ""},
    {"100 REMAIN=1:REM2=3\n", -1, ""},
    {"100 PRINT REM\n", -1, ""},
    // REM run into a letter, a digit or a period is a name.
    {"100 REMARK=5:PRINT REMARK\n", -1, ""},
    {"100 REMARK text\n", -1, ""},
    {"100 REMARK:text\n", -1, ""},
    {"100 REMARK\n", -1, ""},
    {"100 REMX=5\n", -1, ""},
    {"100 REM1 X\n", -1, ""},
    {"100 REM.X=4\n", -1, ""},
    {"100 X=1:REMX=2\n", -1, ""},
    // Comments at the start of the record's text.
    {"100 REM\n", 4, "REM"},
    {"100 REM:X\n", 4, "REM:"},
    {"100 REM hello\n", 4, "REM "},
    {"100 REM-----\n", 4, "REM"},
    {"100 REM$=\"Q\"\n", 4, "REM"},
    {"100 REM(1)=2\n", 4, "REM"},
    {"100 REM_=3\n", 4, "REM"},
    {"100 REM", 4, "REM"},
    {"100 ' note\n", 4, "'"},
    {"  REM indented\n", 2, "REM "},
    {"REM unindented\n", 0, "REM "},
    // Apostrophe anywhere outside strings.
    {"100 X=1 ' note\n", 8, "'"},
    {"100 X=1' note\n", 7, "'"},
    {"100 PRINT \"it's\" ' note\n", 17, "'"},
    {"100 PRINT \"it's\n", -1, ""},
    // Strings hide everything.
    {"100 PRINT \"REM\"\n", -1, ""},
    {"100 PRINT \"REM\":X=1 'note\n", 20, "'"},
    {"100 PRINT \"A:REM B\"\n", -1, ""},
    // Statement starts after colon, THEN and ELSE.
    {"100 X=1:REM a\n", 8, "REM "},
    {"100 READ R,RR:RE=1:REM a\n", 19, "REM "},
    {"100 PRINT R:REM", 12, "REM"},
    {"100 X=1: REM a\n", 9, "REM "},
    {"100 IF A THEN REM a\n", 14, "REM "},
    {"100 IF A THENREM a\n", 13, "REM "},
    {"100 IF A THEN 10 ELSE REM a\n", 22, "REM "},
    {"100 IF A THEN X=REM\n", -1, ""},
    // A name that ends in ELSE or THEN is no statement start.
    {"100 XELSEREM=3:PRINT XELSEREM\n", -1, ""},
    {"100 ATHEN REM=1\n", -1, ""},
    // Lower-case forms are not comments, but lower-case structure words
    // still start statements.
    {"100 rem hello\n", -1, ""},
    {"100 if a then REM x\n", 14, "REM "},
    // The first comment start decides; what follows is its text.
    {"100 X=1 ' a: REM b\n", 8, "'"},
    {"100 REM a ' b\n", 4, "REM "},
    // DATA items are data, up to the next colon outside quotes.
    {"100 DATA it's, REM\n", -1, ""},
    {"100 X=1:DATA a'b,\"c:'\":REM x\n", 23, "REM "},
    {"100 x=1:data a'b\n", -1, ""},
    {"100 DATAX=1 'x\n", 12, "'"},
    // The line number ends at its last digit, behind any blanks.
    {"10REM x\n", 2, "REM "},
    {"0REM NOTE\n", 1, "REM "},
    {" 10 REM x\n", 4, "REM "},
    {"10' x\n", 2, "'"},
    {"100\n", -1, ""},
    // A statement that begins with a string literal, colons, THEN or
    // ELSE; DATA items and literals left open to the end of the record.
    {"100 \"A'B\" ' c\n", 10, "'"},
    {"100 X=\"A\":REM b\n", 10, "REM "},
    {"100 ::  REM a\n", 8, "REM "},
    {"100 ELSE REM a\n", 9, "REM "},
    {"100 IF A THEN'x\n", 13, "'"},
    {"100 DATA 1:  ' x\n", 13, "'"},
    {"100 DATA \"a:'b\n", -1, ""},
    {"100 PRINT \"X", -1, ""},
    {"100 THEN", -1, ""},
};

TEST(FindComment, TableOfRecords) {
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(c.record);
    const auto found = find_comment(c.record);
    if (c.position < 0) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->position, static_cast<std::size_t>(c.position));
      EXPECT_EQ(found->form, c.form);
    }
  }
}

// Whether a record may hold a comment is told from many characters at
// once; a comment must be found wherever in the record it stands.
TEST(FindComment, AtEveryPosition) {
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t after = 0; after <= 20; ++after) {
      SCOPED_TRACE("before " + std::to_string(before) + ", after " +
                   std::to_string(after));
      const std::string a(before, 'A'), b(after, 'B');
      const auto apostrophe = find_comment(a + "'" + b + "\n");
      ASSERT_TRUE(apostrophe.has_value());
      EXPECT_EQ(apostrophe->position, before);
      const auto rem = find_comment(a + ":REM " + b + "\n");
      ASSERT_TRUE(rem.has_value());
      EXPECT_EQ(rem->position, before + 1);
      EXPECT_EQ(rem->form, "REM ");
      EXPECT_FALSE(find_comment(a + ":RE" + b + "\n").has_value());
      EXPECT_FALSE(find_comment(a + "R" + b + "\n").has_value());
    }
  }
}

TEST(CommentFormAt, RemFormsNeedAStatementStart) {
  EXPECT_FALSE(comment_form_at("X REM", 2, false).has_value());
  EXPECT_EQ(comment_form_at("X REM", 2, true), "REM");
  EXPECT_EQ(comment_form_at("X ' a", 2, false), "'");
  EXPECT_FALSE(comment_form_at("REM", 3, true).has_value());
}

TEST(CommentFormAt, TableOrderDecidesAtOnePosition) {
  EXPECT_EQ(comment_form_at("REMARK: x", 0, true), std::nullopt);
  EXPECT_EQ(comment_form_at("REMARK", 0, true), std::nullopt);
  EXPECT_EQ(comment_form_at("REM.X", 0, true), std::nullopt);
  EXPECT_EQ(comment_form_at("REM:x", 0, true), "REM:");
  EXPECT_EQ(comment_form_at("REM x", 0, true), "REM ");
  EXPECT_EQ(comment_form_at("REM*", 0, true), "REM");
  EXPECT_EQ(comment_form_at("REMX", 0, true), std::nullopt);
}

struct FirstStatementCase {
  const char* record;
  std::size_t first_statement;
  bool comment;
};

TEST(FirstStatementIsComment, TableOfRecords) {
  const FirstStatementCase cases[] = {
      {"100 REM start\n", 4, true},
      {"100 ' REMEMBER\n", 4, true},
      {"100 REMARKABLE=5\n", 4, false},
      {"100 PRINT A:REM x\n", 4, false},
      {"100 REM:X\n", 4, true},
      {"100 'X\n", 4, true},
      {"' b\n", 0, true},
      {"100 PRINT \"REM\"\n", 4, false},
  };
  for (const FirstStatementCase& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(first_statement_is_comment(c.record, c.first_statement),
              c.comment);
  }
}

TEST(Metacommand, FoundAnywhereExactly) {
  EXPECT_TRUE(holds_metacommand("100 REM $INCLUDE: 'FILE'\n"));
  EXPECT_TRUE(holds_metacommand("100 X=1 ' $PAGEIF 5\n"));
  EXPECT_FALSE(holds_metacommand("100 REM $include\n"));
  EXPECT_FALSE(holds_metacommand("100 REM INCLUDE\n"));
  // Behind other dollar signs, and at the very end.
  EXPECT_TRUE(holds_metacommand("100 A$=B$ ' $$SKIP\n"));
  EXPECT_TRUE(holds_metacommand("100 A$=\"$\" ' $TITLE"));
  EXPECT_FALSE(holds_metacommand("100 A$=B$+C$ ' $TITL\n"));
  EXPECT_FALSE(holds_metacommand("$"));
}

TEST(TextStart, LineNumberFieldOnlyInNumberedRecords) {
  EXPECT_EQ(text_start("100 PRINT\n"), 3u);
  EXPECT_EQ(text_start(" PRINT\n"), 0u);
  EXPECT_EQ(text_start("PRINT X\n"), 0u);
  EXPECT_EQ(text_start("100\n"), 3u);
  EXPECT_EQ(text_start(" 100 PRINT\n"), 4u);
}

}  // namespace
}  // namespace kv::plain
