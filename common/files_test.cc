#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/text.h"
#include "tests/support/scratch.h"

namespace kv {
namespace {

using namespace std::literals;

// Records the reader makes of the given file contents.
std::vector<std::string> records_of(std::string_view bytes) {
  char name[] = "/tmp/kv_reader_XXXXXX";
  const int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  SourceFile source;
  EXPECT_TRUE(source.open(name));
  std::vector<std::string> records;
  std::string record;
  while (source.read_record(record)) records.push_back(record);
  // Once ended, the file stays ended.
  EXPECT_FALSE(source.read_record(record));
  ::unlink(name);
  return records;
}

TEST(SourceFile, ReadsRecordsByTheTextModeRules) {
  using R = std::vector<std::string>;
  struct Case {
    std::string_view what, bytes;
    R records;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"only ^Z", "\x1a", {}},
      {"^Z first",
       "\x1a"
       "10 PRINT\r\n",
       {}},
      {"CR LF", "10 A\r\n20 B\r\n", {"10 A\n", "20 B\n"}},
      {"LF only", "10 A\n20 B\n", {"10 A\n", "20 B\n"}},
      {"no final line end", "10 A\r\n20 B", {"10 A\n", "20 B"}},
      {"nothing after ^Z",
       "10 A\r\n\x1a"
       "20 B\r\n",
       {"10 A\n"}},
      {"^Z mid-line",
       "10 A\x1a"
       "B\r\n",
       {"10 A"}},
      {"CR before ^Z lost", "10 A\r\x1a", {"10 A"}},
      {"CR before the end lost", "10 A\r", {"10 A"}},
      {"lone CR stays", "10 A\rB\r\n", {"10 A\rB\n"}},
      {"CR CR LF", "10 A\r\r\n", {"10 A\r\n"}},
      {"NUL inside", "10 A\0B\r\n"sv, {"10 A\0B\n"s}},
      {"bytes 128-255", "10 \xC9\xFF\r\n", {"10 \xC9\xFF\n"}},
      {"blank line", "\r\n\r\n", {"\n", "\n"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(records_of(c.bytes), c.records) << c.what;
}

TEST(SourceFile, ALongLineIsOneRecord) {
  const std::string line(70000, 'X');
  EXPECT_EQ(records_of(line + "\r\n10 B\r\n"),
            (std::vector<std::string>{line + "\n", "10 B\n"}));
}

TEST(SourceFile, TellsAReadErrorFromTheEnd) {
  SourceFile source;
  ASSERT_TRUE(source.open("/dev/null"));
  std::string record;
  EXPECT_FALSE(source.read_record(record));
  EXPECT_FALSE(source.read_failed());
  // A descriptor open only for writing fails every read.
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  source.attach(fd);
  EXPECT_FALSE(source.read_record(record));
  EXPECT_TRUE(source.read_failed());
}

TEST(SourceFile, RefusesMissingFilesAndDirectories) {
  SourceFile source;
  EXPECT_FALSE(source.open("/nonexistent/kv/file.bas"));
  EXPECT_FALSE(source.open("/tmp"));
}

TEST(ResultFile, WritesCrLfAndTheEndMarker) {
  char name[] = "/tmp/kv_result_XXXXXX";
  ::close(::mkstemp(name));
  ResultFile out;
  ASSERT_TRUE(out.create(name));
  EXPECT_TRUE(out.write("10 A\n"));
  EXPECT_TRUE(out.write("B\r"));
  EXPECT_TRUE(out.write("C"));
  EXPECT_TRUE(out.finish());
  std::string bytes;
  ASSERT_TRUE(test::read_bytes(name, bytes));
  EXPECT_EQ(bytes, "10 A\r\nB\rC\x1a");
  ::unlink(name);
}

TEST(ResultFile, ReportsAFullDisk) {
  ResultFile out;
  ASSERT_TRUE(out.create("/dev/full"));
  out.write("10 PRINT\n");
  EXPECT_FALSE(out.finish());
  EXPECT_TRUE(out.failed());
}

TEST(ResultFile, CreateNewNeverOpensAnExistingName) {
  char name[] = "/tmp/kv_exclusive_XXXXXX";
  ::close(::mkstemp(name));
  ResultFile out;
  EXPECT_FALSE(out.create_new(name));
  const std::string link = std::string(name) + ".link";
  ASSERT_EQ(::symlink("/tmp/kv_no_such_target", link.c_str()), 0);
  EXPECT_FALSE(out.create_new(link));
  EXPECT_NE(::access("/tmp/kv_no_such_target", F_OK), 0);
  ::unlink(link.c_str());
  ::unlink(name);
}

TEST(SameFile, SeesOneFileUnderTwoNames) {
  char name[] = "/tmp/kv_same_XXXXXX";
  ::close(::mkstemp(name));
  const std::string path = name;
  const std::string dotted = "/tmp/./" + path.substr(5);
  const std::string linked = path + ".lnk";
  ASSERT_EQ(::link(name, linked.c_str()), 0);
  EXPECT_TRUE(same_file(path, dotted));
  EXPECT_TRUE(same_file(path, linked));
  EXPECT_FALSE(same_file(path, "/tmp/kv_no_such_file"));
  EXPECT_FALSE(same_file(path, "/dev/null"));
  ::unlink(linked.c_str());
  ::unlink(name);
}

}  // namespace
}  // namespace kv
