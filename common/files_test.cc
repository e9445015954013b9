#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "common/text.h"
#include "tests/support/scratch.h"

namespace kv {
namespace {

using namespace std::literals;

using Records = std::vector<std::string>;

// Every record the reader makes before its data ends.
Records read_all(SourceFile& source) {
  Records records;
  std::string_view record;
  while (source.read_record(record)) records.emplace_back(record);
  // Once ended, the file stays ended.
  EXPECT_FALSE(source.read_record(record));
  return records;
}

// The same, the first record one by one and then, where the lines end at
// LF, the bytes of whole lines, `least` of them and more to a batch, cut
// into records as a worker cuts them.
Records read_all_in_lines(SourceFile& source, std::size_t least) {
  Records records;
  std::string_view record;
  if (!source.read_record(record)) {
    EXPECT_FALSE(source.read_record(record));
    return records;
  }
  records.emplace_back(record);
  if (!source.lines_end_at_lf()) {
    while (source.read_record(record)) records.emplace_back(record);
    return records;
  }
  RecordBatch batch;
  bool ends_data = false;
  bool ended = false;
  while (source.read_lines(batch, least, ends_data)) {
    EXPECT_FALSE(ended) << "bytes behind the end of the data";
    ended = ends_data;
    batch.cut_lines(ends_data);
    for (std::size_t i = 0; i < batch.size(); ++i)
      records.emplace_back(batch[i]);
    batch.reuse(0);
  }
  EXPECT_FALSE(source.read_lines(batch, least, ends_data));
  EXPECT_FALSE(source.read_record(record));
  return records;
}

// Records the reader makes: one by one (`least` 0) or in whole lines.
Records read_all(SourceFile& source, std::size_t least) {
  return least == 0 ? read_all(source) : read_all_in_lines(source, least);
}

// The batch sizes that the tests of whole lines read: from a line or less
// to all of a small file.
constexpr std::size_t kLeastBytes[] = {1, 2, 5, 64, 65536};

// Records the reader makes of the given file contents, read `block_size`
// bytes at a time, one by one or (`least` above 0) in whole lines.
Records records_of(std::string_view bytes,
                   std::size_t block_size = SourceFile::kBlockSize,
                   std::size_t least = 0) {
  char name[] = "/tmp/kv_reader_XXXXXX";
  const int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  SourceFile source(block_size);
  EXPECT_TRUE(source.open(name));
  const Records records = read_all(source, least);
  ::unlink(name);
  return records;
}

// Records the reader makes of the bytes arriving through a pipe in pieces
// of one to three bytes, so that reads come back short.
Records records_through_pipe(std::string_view bytes, std::size_t least = 0) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  std::thread writer([&bytes, fd = ends[1]] {
    for (std::size_t at = 0, piece = 1; at < bytes.size();
         at += piece, piece = piece % 3 + 1) {
      piece = std::min(piece, bytes.size() - at);
      EXPECT_EQ(::write(fd, bytes.data() + at, piece),
                static_cast<ssize_t>(piece));
    }
    ::close(fd);
  });
  SourceFile source;
  source.attach(ends[0]);
  const Records records = read_all(source, least);
  EXPECT_FALSE(source.read_failed());
  writer.join();
  return records;
}

struct ReadCase {
  std::string_view what;
  std::string bytes;
  Records records;
};

// Line ends and ends of the data where a block may end between two bytes
// that decide together; and files whose CRs alone end their lines.
std::vector<ReadCase> boundary_cases() {
  const std::string long_line(300, 'X');
  return {
      {"CR LF", "10 A\r\n20 B\r\n", {"10 A\n", "20 B\n"}},
      {"LF only", "10 A\n20 B", {"10 A\n", "20 B"}},
      {"CR CR LF", "A\r\r\nB", {"A\r\n", "B"}},
      {"CRs before CR LF", "\r\r\r\nB\r\n", {"\r\r\n", "B\n"}},
      {"CR LF then LF", "A\r\n\nB\n", {"A\n", "\n", "B\n"}},
      {"lone CR", "A\rB\r\n", {"A\rB\n"}},
      {"CR before ^Z", "A\r\nB\r\x1a\n", {"A\n", "B"}},
      {"CR CR before ^Z", "A\nB\r\r\x1a", {"A\n", "B\r"}},
      {"CR before the end", "A\nB\r", {"A\n", "B"}},
      {"^Z after LF", "A\r\n\x1a\r\nB\r\n", {"A\n"}},
      {"CR, ^Z, then LF", "A\r\x1a\nB", {"A"}},
      {"long lines",
       long_line + "\r\n" + long_line + "\r",
       {long_line + "\n", long_line}},
      {"CR only", "10 A\r20 B\r30 C", {"10 A\n", "20 B\n", "30 C"}},
      {"CR only, blank line", "A\r\rB\r", {"A\n", "\n", "B"}},
      {"CR only, first byte", "\rA", {"\n", "A"}},
      {"CR only, CR before ^Z", "A\rB\r\x1a", {"A\n", "B"}},
      {"CR only up to ^Z, LF after it", "A\rB\x1a\n", {"A\n", "B"}},
      {"CR only, long lines",
       long_line + "\r" + long_line + "\r",
       {long_line + "\n", long_line}},
      {"one LF far behind the CRs",
       "A\rB\r" + long_line + "\n",
       {"A\rB\r" + long_line + "\n"}},
      {"no CR, no LF", "10 PRINT", {"10 PRINT"}},
  };
}

TEST(SourceFile, ReadsLineEndsThatStraddleBlocks) {
  for (const ReadCase& c : boundary_cases())
    for (std::size_t block : {1, 2, 3, 4, 5, 7, 64, 65536})
      EXPECT_EQ(records_of(c.bytes, block), c.records)
          << c.what << ", blocks of " << block;
}

TEST(SourceFile, ReadsTheSameRecordsInWholeLines) {
  for (const ReadCase& c : boundary_cases())
    for (std::size_t block : {1, 2, 3, 7, 65536})
      for (std::size_t least : kLeastBytes)
        EXPECT_EQ(records_of(c.bytes, block, least), c.records)
            << c.what << ", blocks of " << block << ", " << least
            << " bytes and more to a batch";
}

// Many lines of every length up to twice 64 bytes, so that line ends fall
// everywhere within and between the 64-byte spans the reader marks its
// line feeds in, and between its blocks.
TEST(SourceFile, ReadsManyShortLinesAcrossSpansAndBlocks) {
  std::string bytes;
  Records expected;
  for (std::size_t i = 0; i < 700; ++i) {
    const std::string text(i % 131, static_cast<char>('A' + i % 26));
    bytes += text + (i % 3 == 0 ? "\r\n" : "\n");
    expected.push_back(text + "\n");
  }
  bytes += "LAST\r\x1a\nNEVER READ\n";
  expected.push_back("LAST");
  for (std::size_t block : {1, 7, 63, 64, 65, 100, 4096, 65536})
    EXPECT_EQ(records_of(bytes, block), expected) << "blocks of " << block;
  for (std::size_t block : {1, 63, 65, 65536})
    for (std::size_t least : {1, 100, 4096, 65536})
      EXPECT_EQ(records_of(bytes, block, least), expected)
          << "blocks of " << block << ", whole lines of " << least;
}

TEST(SourceFile, ReadsAPipeThatDeliversFewBytesAtATime) {
  for (const ReadCase& c : boundary_cases()) {
    EXPECT_EQ(records_through_pipe(c.bytes), c.records) << c.what;
    for (std::size_t least : kLeastBytes)
      EXPECT_EQ(records_through_pipe(c.bytes, least), c.records)
          << c.what << ", whole lines of " << least;
  }
}

// A read that fails after some data (here: a pipe with nothing more to
// give, read without waiting) ends the data as its end would, and is told.
TEST(SourceFile, AReadErrorAfterDataEndsItAndIsFlagged) {
  const ReadCase cases[] = {
      {"after a line end", "10 A\r\n", {"10 A\n"}},
      {"in a line", "10 A\r\n20 B", {"10 A\n", "20 B"}},
      {"after a CR", "10 A\r\n20 B\r", {"10 A\n", "20 B"}},
      {"CR only, after a CR", "10 A\r20 B\r", {"10 A\n", "20 B"}},
  };
  for (const ReadCase& c : cases) {
    for (const auto& [block, least] : {std::pair<std::size_t, std::size_t>{1, 0},
                                       {3, 0}, {65536, 0}, {1, 1}, {3, 2},
                                       {65536, 5}, {65536, 65536}}) {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      ASSERT_EQ(::write(ends[1], c.bytes.data(), c.bytes.size()),
                static_cast<ssize_t>(c.bytes.size()));
      ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
      SourceFile source(block);
      source.attach(ends[0]);
      EXPECT_EQ(read_all(source, least), c.records)
          << c.what << ", blocks of " << block << ", lines of " << least;
      EXPECT_TRUE(source.read_failed())
          << c.what << ", blocks of " << block << ", lines of " << least;
      ::close(ends[1]);
    }
  }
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
  for (const Case& c : cases) {
    EXPECT_EQ(records_of(c.bytes), c.records) << c.what;
    for (std::size_t least : kLeastBytes)
      EXPECT_EQ(records_of(c.bytes, 2, least), c.records)
          << c.what << ", whole lines of " << least;
  }
}

// How the data's first line ends decides the line ends of the results.
// It is known before the first record (the data read ahead as far as it
// takes, with no record changed by that) and after it alike.
TEST(SourceFile, TellsHowItsFirstLineEnds) {
  struct Case {
    std::string_view what;
    std::string bytes;
    std::optional<LineEnd> end;
  };
  const std::string long_line(70000, 'X');
  const Case cases[] = {
      {"CR LF", "10 A\r\n20 B\n", LineEnd::kCrLf},
      {"LF, then CR LF", "10 A\n20 B\r\n", LineEnd::kLf},
      {"CR alone", "10 A\r20 B\r", LineEnd::kCr},
      {"a lone CR before the first LF", "A\rB\nC\r\n", LineEnd::kLf},
      {"CR CR LF", "A\r\r\nB", LineEnd::kCrLf},
      {"a first line longer than a block", long_line + "\r\nB\n",
       LineEnd::kCrLf},
      {"a byte-order mark first", "\xEF\xBB\xBF" "10 A\n", LineEnd::kLf},
      {"CR alone, the last byte", "10 PRINT\r", LineEnd::kCr},
      {"a line end behind a ^Z only", "10 A\x1a\r\n", std::nullopt},
      {"no line end", "10 PRINT", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    dir.write("P.BAS", c.bytes);
    for (const std::size_t block : {1u, 3u, 65536u}) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(block));
      SourceFile ahead(block);
      ASSERT_TRUE(ahead.open(dir.file("P.BAS")));
      EXPECT_EQ(ahead.first_line_end(), c.end);
      EXPECT_EQ(read_all(ahead), records_of(c.bytes, block));
      SourceFile behind(block);
      ASSERT_TRUE(behind.open(dir.file("P.BAS")));
      std::string_view record;
      behind.read_record(record);
      EXPECT_EQ(behind.first_line_end(), c.end);
    }
  }
}

TEST(SourceFile, ALongLineIsOneRecord) {
  const std::string line(70000, 'X');
  for (std::size_t least : {0, 1, 65536})
    EXPECT_EQ(records_of("10 A\n" + line + "\r\n10 B\r\n" + line,
                         SourceFile::kBlockSize, least),
              (std::vector<std::string>{"10 A\n", line + "\n", "10 B\n", line}))
        << "lines of " << least;
}

TEST(SourceFile, TellsAReadErrorFromTheEnd) {
  SourceFile source;
  ASSERT_TRUE(source.open("/dev/null"));
  std::string_view record;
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

// The bytes of a result file after `writes`, which the file then finishes.
std::string bytes_written(const std::function<void(ResultFile&)>& writes) {
  char name[] = "/tmp/kv_result_XXXXXX";
  ::close(::mkstemp(name));
  std::string bytes;
  ResultFile out;
  if (out.create(name)) {
    writes(out);
    EXPECT_TRUE(out.finish());
    EXPECT_TRUE(test::read_bytes(name, bytes));
  } else {
    ADD_FAILURE() << "cannot create " << name;
  }
  ::unlink(name);
  return bytes;
}

TEST(ResultFile, WritesCrLfAndTheEndMarker) {
  EXPECT_EQ(bytes_written([](ResultFile& out) {
              EXPECT_TRUE(out.write("10 A\n"));
              EXPECT_TRUE(out.write("B\r"));
              EXPECT_TRUE(out.write("C"));
            }),
            "10 A\r\nB\rC\x1a");
}

TEST(ResultFile, TurnsEveryLineFeedIntoCrLf) {
  const std::string long_text = std::string(70000, 'Y') + "\n";
  struct Case {
    std::string_view what;
    std::vector<std::string> writes;
    std::string bytes;
  };
  const Case cases[] = {
      {"several lines at once", {"A\nB\n\nC"}, "A\r\nB\r\n\r\nC\x1a"},
      {"line feeds only", {"\n\n"}, "\r\n\r\n\x1a"},
      {"empty writes", {"", "A", "", "\n"}, "A\r\n\x1a"},
      {"CR LF already there", {"A\r\n"}, "A\r\r\n\x1a"},
      {"past the write buffer",
       {long_text, "Z\n"},
       std::string(70000, 'Y') + "\r\nZ\r\n\x1a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes_written([&](ResultFile& out) {
                for (const std::string& text : c.writes)
                  EXPECT_TRUE(out.write(text));
              }),
              c.bytes)
        << c.what;
  }
}

TEST(ResultFile, WritesRecordsWithCrLf) {
  EXPECT_EQ(bytes_written([](ResultFile& out) {
              for (std::string_view record :
                   {"10 A\n", "", "20 ", "B\r\n", "\n", "C"})
                EXPECT_TRUE(out.write_record(record));
            }),
            "10 A\r\n20 B\r\r\n\r\nC\x1a");
}

// Given other line ends, each line feed becomes them, whichever way it is
// written; only a file with CR LF or CR has the end marker.
TEST(ResultFile, WritesTheLineEndsItIsGiven) {
  struct Case {
    LineEnd end;
    std::string bytes;
    std::string marker;
  };
  for (const Case& c : {Case{LineEnd::kCrLf, "\r\n", "\x1a"},
                        Case{LineEnd::kLf, "\n", ""},
                        Case{LineEnd::kCr, "\r", "\x1a"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const std::string e = c.bytes;
    EXPECT_EQ(bytes_written([&](ResultFile& out) {
                out.set_line_end(c.end);
                EXPECT_TRUE(out.write("10 A\nB"));
                EXPECT_TRUE(out.write_record("\n"));
                EXPECT_TRUE(out.write_record("20 C\r\n"));
                std::string text;
                append_file_record(text, "30 D\n", c.end);
                append_file_record(text, "E", c.end);
                EXPECT_TRUE(out.write_file_text(text));
              }),
              "10 A" + e + "B" + e + "20 C\r" + e + "30 D" + e + "E" +
                  c.marker);
  }
}

// Records made into the file's form beforehand, a batch at a time, give
// the bytes that writing them one by one gives.
TEST(ResultFile, WritesTextInItsFormAsRecordsWouldBe) {
  const std::vector<std::string> records = {
      "10 A\n", "", "20 ", "B\r\n", "\n", std::string(70000, 'Y') + "\n", "C"};
  const std::string one_by_one = bytes_written([&](ResultFile& out) {
    for (const std::string& record : records) out.write_record(record);
  });
  for (std::size_t batch : {1u, 2u, 3u, 7u}) {
    EXPECT_EQ(bytes_written([&](ResultFile& out) {
                std::string text;
                for (std::size_t i = 0; i < records.size(); ++i) {
                  append_file_record(text, records[i], LineEnd::kCrLf);
                  if ((i + 1) % batch == 0 || i + 1 == records.size()) {
                    EXPECT_TRUE(out.write_file_text(text));
                    text.clear();
                  }
                }
              }),
              one_by_one)
        << "batches of " << batch;
  }
}

// Records of every length around the size of the write buffer, one longer
// than it, so that a record and its CR LF fall on each side of a write.
TEST(ResultFile, WritesRecordsWholeAcrossItsWrites) {
  std::vector<std::string> records;
  std::string expected;
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::size_t length = i == 700 ? 70000 : i % 301;
    const std::string text(length, static_cast<char>('A' + i % 26));
    records.push_back(i % 7 == 0 ? text : text + "\n");
    expected += i % 7 == 0 ? text : text + "\r\n";
  }
  EXPECT_EQ(bytes_written([&](ResultFile& out) {
              for (const std::string& record : records)
                ASSERT_TRUE(out.write_record(record));
            }),
            expected + "\x1a");
}

// A result of some megabytes has its write-out started every megabyte while
// it is written; that must leave every byte where it was written.
TEST(ResultFile, ALargeResultHoldsEveryByte) {
  std::string expected;
  const auto record = [](std::size_t i) {
    return std::to_string(i) +
           std::string(i % 97, static_cast<char>('A' + i % 26));
  };
  for (std::size_t i = 0; i < 60000; ++i) expected += record(i) + "\r\n";
  EXPECT_EQ(bytes_written([&](ResultFile& out) {
              for (std::size_t i = 0; i < 60000; ++i)
                ASSERT_TRUE(out.write_record(record(i) + "\n"));
            }),
            expected + "\x1a");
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
