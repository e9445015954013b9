// The helpers the end-to-end tests read their results with: a wrong
// helper would let a wrong program pass.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "tests/support/screen_text.h"

namespace kv::test {
namespace {

TEST(LooksLikeTime, TakesOnlyTheTimeRowsShape) {
  for (const char* time : {"00:00:00.00", "23:59:59.99", "12:34:56.07"})
    EXPECT_TRUE(looks_like_time(time)) << time;
  // The wrong lengths fail at the size check, such as "12:34:56.7" with 10 characters;
  // "12-34-56.07" has the right 11 and fails at its separator, "12:3a:56.07" at a digit.
  for (const char* other :
       {"", "1:02:03.04", "12:34:56.7", "12:34:56.078", "12-34-56.07",
        "12:34:56:07", "12:3a:56.07", "HH MM SS 100"})
    EXPECT_FALSE(looks_like_time(other)) << other;
}

TEST(DosText, PutsACarriageReturnBeforeEachLineFeed) {
  EXPECT_EQ(dos_text(""), "");
  EXPECT_EQ(dos_text("10 A\n\nB"), "10 A\r\n\r\nB");
  // A CR with no line feed after it passes through unchanged.
  EXPECT_EQ(dos_text("\rX\n"), "\rX\r\n");
}

TEST(ReadBytes, GivesEveryByteOrFails) {
  ScratchDir dir;
  // The explicit length keeps the zero byte, where a plain literal would end after three bytes.
  const std::string bytes("A\r\n\0\x1a\xff", 6);
  dir.write("F.BAS", bytes);
  // Old contents show that a read replaces the string instead of adding to it.
  std::string got = "left over";
  EXPECT_TRUE(read_bytes(dir.file("F.BAS"), got));
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(read_bytes(dir.file("MISSING.BAS"), got));
  EXPECT_EQ(got, "");
  // A directory can be opened for reading but not read, so this reaches the failure after the
  // open.
  EXPECT_FALSE(read_bytes(dir.path(), got));
  EXPECT_EQ(dir.read("MISSING.BAS"), "");
}

TEST(ScratchDir, ListsItsEntriesAndGoesAway) {
  std::string path;
  {
    ScratchDir dir;
    path = dir.path();
    dir.write("b", "");
    dir.write("a", "x");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(dir.exists("a"));
    EXPECT_FALSE(dir.exists("c"));
  }
  std::string ignored;
  EXPECT_FALSE(read_bytes(path + "/a", ignored));
}

}  // namespace
}  // namespace kv::test
