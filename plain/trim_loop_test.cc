/*
 * Runs short lists of records through the trim loop and compares what it writes, how many records
 * it counts and which counts it shows. Both tables go through trim_records, which builds a fresh
 * TrimLoop for each list, so no held line or count passes from one case to the next. The last test
 * drives a TrimLoop itself, since trim_records gives the loop no counter callback.
 */
#include "plain/trim_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::plain {
namespace {

using Records = std::vector<std::string>;

// One list of records and what the loop must write for it. The line feed is part of a record on
// both sides: the loop passes it through and adds none.
struct LoopCase {
  const char* what;
  Records in;
  Records out;
};

// In the plain merge, "100 REM start" is held and " PRINT X" is trimmed to "PRINT X". That does
// not begin with a digit, so it goes out behind the held text up to its first blank: "100 PRINT
// X". A merged record is written at once and not held, which is why "100 ' b" keeps its number
// when "Y=2" follows.
const LoopCase kLoopCases[] = {
    {"a numbered record is squeezed, nothing held",
     {"20 REM  see , below\n", "30 END\n"},
     {"20 REM see,below\n", "30 END\n"}},
    {"the number moves onto the follower",
     {"100 REM start\n", " PRINT X\n", "110 GOTO 100\n"},
     {"100 PRINT X\n", "110 GOTO 100\n"}},
    {"an apostrophe comment line",
     {"100 ' note\n", "Y=2\n"},
     {"100 Y=2\n"}},
    {"a numbered follower keeps both lines",
     {"100 REM x\n", "110 PRINT\n"},
     {"100 REM x\n", "110 PRINT\n"}},
    {"a numbered follower can be held in its turn",
     {"100 REM x\n", "110 REM y\n", "Z=1\n"},
     {"100 REM x\n", "110 Z=1\n"}},
    {"a comment line as the last record",
     {"100 REM x\n"},
     {"100 REM x\n"}},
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
    {"the first blank is not in front of the comment form",
     {"10REM x\n", "Y=2\n"},
     {"10REM x\n", "Y=2\n"}},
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
     {"\n", std::string("\0X\n", 3), "\rY\n", "PRINT  1\n", "\n"},
     {"PRINT 1\n"}},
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
  // A comment line counts when it is taken, before it is known whether its text will be written.
  int counted;
};

const CounterCase kCounterCases[] = {
    {"a merged follower is not counted",
     {"100 REM start\n", "PRINT X\n", "110 GOTO 100\n"}, 2},
    {"empty records never count", {"\n", "A\n", "\n", "\n", "B\n"}, 2},
    {"a numbered follower counts", {"100 REM x\n", "110 PRINT\n"}, 2},
    {"a dropped empty follower does not count",
     {"100 REM x\n", "\n", "PRINT\n"}, 1},
    {"no records", {}, 0},
};

TEST(TrimLoop, RecordCounter) {
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.what);
    // No count can be -1, so the case without records, which expects 0, also shows that the count
    // was stored.
    int counted = -1;
    trim_records(c.in, &counted);
    EXPECT_EQ(counted, c.counted);
  }
}

TEST(TrimLoop, CounterIsShownForEachCountedRecord) {
  std::vector<int> shown;
  Records written;
  // The view holds only during the call, as a merged record is a temporary string in the loop;
  // hence the copy.
  TrimLoop loop([&](std::string_view r) { written.emplace_back(r); },
                [&](int n) { shown.push_back(n); });
  for (const char* r : {"100 REM start\n", "\n", "PRINT X\n", "110 END\n"})
    loop.take(r);
  loop.finish();
  // "100 REM start" shows 1 and "110 END" shows 2. The empty record is dropped and "PRINT X" is
  // merged, so neither reaches the counter.
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(written, (Records{"100 PRINT X\n", "110 END\n"}));
}

}  // namespace
}  // namespace kv::plain
