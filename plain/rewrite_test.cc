#include "plain/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plain/command_line.h"
#include "plain/memory_io.h"
#include "plain/passes.h"

namespace kv::plain {
namespace {

Options with(const char* letters) {
  Options options;
  for (const char* c = letters; *c; ++c) set_option(*c, options);
  return options;
}

// Pass 2 alone over one record, with line 100 (and only it) referenced;
// the prologue of /R is tested on its own below.
std::string second_pass(const std::string& record, const Options& options) {
  MemoryIo io({record});
  ReferencedLines references;
  references.add(100);
  EXPECT_EQ(pass_two(io, options, references, "100").error, PassError::kNone);
  const std::string prologue = "  GOTO 100\n2 RETURN\n";
  if (options.rework_returns) {
    EXPECT_TRUE(io.output.starts_with(prologue));
    return io.output.substr(prologue.size());
  }
  return io.output;
}

struct RecordCase {
  const char* options;
  const char* in;
  const char* out;
};

// Line 100 is referenced, 110 is not.
const RecordCase kCommentCases[] = {
    // Referenced, code then comment: the form goes, with or without /I.
    {"C", "100 PRINT X ' note\n", "100 PRINT X \n"},
    {"CI", "100 PRINT X ' note\n", "100 PRINT X \n"},
    {"C", "100 PRINT X:REM note\n", "100 PRINT X:\n"},
    // Referenced, only a comment: number and bare form.
    {"C", "100 REM note\n", "100 REM \n"},
    {"CI", "100 ' note\n", "100 '\n"},
    {"C", "100 REM: note\n", "100 REM:\n"},
    // REMARK is a name, REMARK=5 no comment.
    {"C", "100 REMARK=5:PRINT REMARK\n", "100 REMARK=5:PRINT REMARK\n"},
    {"C", "110 REMX=5:REM1=2\n", " REMX=5:REM1=2\n"},
    // Not referenced, code then comment.
    {"C", "110 PRINT X ' note\n", " PRINT X \n"},
    {"CI", "110 PRINT X ' note\n", "    PRINT X '\n"},
    // Not referenced, only a comment: dropped.
    {"C", "110 REM note\n", ""},
    {"CI", "110 ' note\n", ""},
    // No line number.
    {"C", "  PRINT X ' note\n", "  PRINT X '\n"},
    {"CI", "  PRINT X ' note\n", "  PRINT X '\n"},
    {"C", "  REM note\n", "  REM \n"},
    {"CI", "  REM note\n", ""},
    {"C", "'note\n", "'\n"},
    {"CI", "'note\n", ""},
    // DATA first, or a metacommand anywhere: unchanged.
    {"C", "110 DATA 1,2 ' x\n", " DATA 1,2 ' x\n"},
    {"CI", "110 DATA 1,2 ' x\n", "    DATA 1,2 ' x\n"},
    {"C", "100 REM $INCLUDE: 'FILE'\n", "100 REM $INCLUDE: 'FILE'\n"},
    // A form inside a string literal.
    {"C", "100 PRINT \"REMARKABLE\"\n", "100 PRINT \"REMARKABLE\"\n"},
    {"C", "100 PRINT \"A'B\" ' c\n", "100 PRINT \"A'B\" \n"},
    // A number alone is dropped with /C only.
    {"", "110\n", "110\n"},
    {"C", "110\n", ""},
    {"C", "110  \n", ""},
    // Lower-case comments are not recognised.
    {"C", "100 rem note\n", "100 rem note\n"},
    {"CL", "100 rem note\n", "100 rem note\n"},
    // Without a comment the record is written as without /C.
    {"C", "110 PRINT X\n", " PRINT X\n"},
    {"CI", "110 PRINT X\n", "    PRINT X\n"},
    // The last record without a line end gets one when cut.
    {"C", "100 X=1 'x", "100 X=1 \n"},
};

TEST(RemoveComments, TableOfRecords) {
  for (const RecordCase& c : kCommentCases) {
    SCOPED_TRACE(std::string("/") + c.options + " " + c.in);
    EXPECT_EQ(second_pass(c.in, with(c.options)), c.out);
  }
}

// Each case failed before the comment rule was settled: a form found by
// plain substring search, or searched again from the start of the record,
// cut code or string literals.
const RecordCase kCommentMendCases[] = {
    {"C", "100 PREMIUM=5\n", "100 PREMIUM=5\n"},
    {"C", "100 X=THEOREM\n", "100 X=THEOREM\n"},
    {"C", "100 REMARKABLE=5\n", "100 REMARKABLE=5\n"},
    {"C", "110 PRINT \"REM\":X=1 'note\n", " PRINT \"REM\":X=1 \n"},
    {"CI", "110 PRINT \"REM\":X=1 'note\n", "    PRINT \"REM\":X=1 '\n"},
    {"C", "100 PRINT \"it's\n", "100 PRINT \"it's\n"},
    {"C", "100 IF A THEN REM x\n", "100 IF A THEN \n"},
    {"C", "100 IF A THEN 10 ELSE REM x\n", "100 IF A THEN 10 ELSE \n"},
    {"C", "100 X=1 ' a: REM b\n", "100 X=1 \n"},
    {"C", "100 X=1:DATA it's\n", "100 X=1:DATA it's\n"},
    // Records without a number and without a blank are code.
    {"C", "CLS\n", "CLS\n"},
    {"C", "END", "END"},
};

TEST(RemoveComments, OnlyWhereBasicStartsAComment) {
  for (const RecordCase& c : kCommentMendCases) {
    SCOPED_TRACE(std::string("/") + c.options + " " + c.in);
    EXPECT_EQ(second_pass(c.in, with(c.options)), c.out);
  }
}

TEST(CutComment, TellsWhereItCut) {
  std::string record = "100 X=1:REM note\n";
  const auto comment = cut_comment(record);
  ASSERT_TRUE(comment.has_value());
  EXPECT_EQ(comment->position, 8u);
  EXPECT_EQ(comment->form, "REM ");
  EXPECT_EQ(record, "100 X=1:REM ");
  std::string data = "  DATA 1 ' x\n";
  EXPECT_FALSE(cut_comment(data).has_value());
  EXPECT_EQ(data, "  DATA 1 ' x\n");
}

TEST(SettleComment, ZeroLineNumberKeepsTheCutRecord) {
  std::string record = "0 REM x\n";
  const auto comment = cut_comment(record);
  ASSERT_TRUE(comment.has_value());
  EXPECT_FALSE(settle_comment(record, *comment, with("C"), false));
  EXPECT_EQ(record, "0 REM ");
}

const RecordCase kReturnCases[] = {
    {"R", "100 RETURN\n", "100 GOTO 2\n"},
    {"R", "100 IF A THEN RETURN ELSE RETURN 300\n",
     "100 IF A THEN GOTO 2 ELSE RETURN 300\n"},
    {"R", "100 RETURN 500\n", "100 RETURN 500\n"},
    {"R", "100 PRINT \"RETURN\"\n", "100 PRINT \"RETURN\"\n"},
    {"R", "100 PRINT \"A\":RETURN\n", "100 PRINT \"A\":GOTO 2\n"},
    {"R", "100 X=1:RETURN", "100 X=1:RETURN"},
    {"R", "100 REM RETURN here\n", "100 REM GOTO 2 here\n"},
    {"RC", "100 X=1:RETURN ' RETURN\n", "100 X=1:GOTO 2 \n"},
    {"R", "100 return\n", "100 return\n"},
    {"RL", "100 return\n", "100 GOTO 2\n"},
    {"RL", "100 x=1:Return:y=2\n", "100 x=1:GOTO 2:y=2\n"},
    {"R", "  RETURN\n", "  GOTO 2\n"},
    {"R", "RETURN\n", "GOTO 2\n"},
    // Only the word RETURN, not the letters inside a longer name.
    {"R", "100 XRETURN=5\n", "100 XRETURN=5\n"},
    {"R", "100 RETURNED=1\n", "100 RETURNED=1\n"},
    {"R", "100 A.RETURN=1:RETURN$=\"\"\n", "100 A.RETURN=1:RETURN$=\"\"\n"},
    {"R", "100 IF A THEN RETURN:RETURN\n", "100 IF A THEN GOTO 2:GOTO 2\n"},
    // DATA items are data.
    {"R", "100 DATA RETURN, X\n", "100 DATA RETURN, X\n"},
    {"R", "100 DATA A:RETURN\n", "100 DATA A:GOTO 2\n"},
};

TEST(ReworkReturns, TableOfRecords) {
  for (const RecordCase& c : kReturnCases) {
    SCOPED_TRACE(std::string("/") + c.options + " " + c.in);
    EXPECT_EQ(second_pass(c.in, with(c.options)), c.out);
  }
}

std::string plain_text(const std::vector<std::string>& records,
                       const Options& options) {
  MemoryIo io(records);
  const PassResult result = run_passes(io, options);
  if (result.error == PassError::kStartingLineNumber) return "<start>";
  EXPECT_EQ(result.error, PassError::kNone);
  return io.output;
}

TEST(ReworkReturns, EveryReturnOfALongRecord) {
  std::string in = "100 ", out = "100 ";
  for (int i = 0; i < 2000; ++i) {
    in += i % 3 == 0 ? "PRINT \"RETURN\":" : "RETURN:";
    out += i % 3 == 0 ? "PRINT \"RETURN\":" : "GOTO 2:";
  }
  in += "DATA RETURN\n";
  out += "DATA RETURN\n";
  EXPECT_EQ(second_pass(in, with("R")), out);
}

TEST(ReworkReturns, PrologueJumpsToTheFirstLine) {
  EXPECT_EQ(
      plain_text({"10 GOSUB 30\n", "20 END\n", "30 PRINT\n", "40 RETURN\n"},
                 with("R")),
      "  GOTO 10\n2 RETURN\n10 GOSUB 30\n END\n30 PRINT\n GOTO 2\n");
}

TEST(ReworkReturns, FirstLineMustBeAboveTwo) {
  EXPECT_EQ(plain_text({"1 END\n"}, with("R")), "<start>");
  EXPECT_EQ(plain_text({"2 END\n"}, with("R")), "<start>");
  EXPECT_EQ(plain_text({"  END\n", "10 END\n"}, with("R")), "<start>");
  EXPECT_EQ(plain_text({"END\n", "10 END\n"}, with("R")), "<start>");
  EXPECT_EQ(plain_text({"\n", "3 END\n"}, with("R")),
            "  GOTO 3\n2 RETURN\n3 END\n");
}

TEST(ReworkReturns, WithoutReworkNothingIsAdded) {
  EXPECT_EQ(plain_text({"1 RETURN\n"}, {}), " RETURN\n");
}

}  // namespace
}  // namespace kv::plain
