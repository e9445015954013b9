/*
 * Checks has_lower_case_keyword on whole records, line number included, with rows for code,
 * strings, comments, DATA items and longer names.
 */
#include "plain/lower_case.h"

#include <gtest/gtest.h>

namespace kv::plain {
namespace {

TEST(LowerCaseKeyword, IsFoundInCodeOnly) {
  struct Case {
    const char* record;
    bool found;
  };
  // The DATA rows differ in where the colon stands: in "DATA goto 20:GOTO 30" the lower-case word
  // is an item, in "DATA 1:goto 30" it is code again. In gotox and xgoto a neighbouring letter
  // makes the keyword part of a name.
  const Case cases[] = {
      {"10 gosub 100\n", true},
      {"10 IF A then 20\n", true},
      {"10 IF A THEN 20 Else 30\n", true},
      {"10 ON ERROR goto 900\n", true},
      {"10 IF erl=20 THEN RESUME 30\n", true},
      {"10\tgoto\t20\n", true},
      {"10 GOSUB 100:RETURN\n", false},
      {"10 PRINT \"goto 20\"\n", false},
      {"10 REM goto 20\n", false},
      {"10 PRINT X ' goto 20\n", false},
      {"10 DATA goto 20:GOTO 30\n", false},
      {"10 DATA 1:goto 30\n", true},
      {"10 gotox=1\n", false},
      {"10 xgoto=1\n", false},
      {"10 print x\n", false},
      {"10 go to 20\n", true},
      {"10 GO sub 20\n", true},
      {"10 chain merge \"A\",30\n", true},
      {"10 delete 100-200\n", true},
      {"10 GO TO 20:CHAIN \"A\",30\n", false},
      {"10 gone=1\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has_lower_case_keyword(c.record), c.found) << c.record;
}

}  // namespace
}  // namespace kv::plain
