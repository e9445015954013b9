// kv-tally's plain lines, numbered straight from the bytes of whole lines,
// against the numbering of one record after another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/record_batch.h"
#include "tally/tally.h"
#include "tests/support/scratch.h"

namespace kv::tally {
namespace {

// What a run writes, in the result file's form, up to the record it
// refuses, and how that record was refused.
struct Written {
  std::string text;
  Outcome refusal = Outcome::kWritten;
  std::string refused;
  bool operator==(const Written&) const = default;
};

// The way of every record: `number`, and the record written as the result
// file writes records.
class OneByOne {
 public:
  explicit OneByOne(Written& written) : written_(written) {}
  // False once a record is refused: nothing more is taken.
  bool take(Renumberer& renumberer, std::string_view record) {
    const Numbered numbered = renumberer.number(record);
    if (numbered.outcome == Outcome::kDropped) return true;
    if (numbered.outcome != Outcome::kWritten) {
      written_.refusal = numbered.outcome;
      written_.refused = numbered.record;
      return false;
    }
    append_file_record(written_.text, numbered.number, LineEnd::kCrLf);
    append_file_record(written_.text, numbered.text, LineEnd::kCrLf);
    return true;
  }

 private:
  Written& written_;
};

Written one_record_at_a_time(const std::string& path) {
  Written written;
  OneByOne one_by_one(written);
  Renumberer renumberer;
  SourceFile source;
  EXPECT_TRUE(source.open(path));
  std::string_view record;
  while (source.read_record(record) && one_by_one.take(renumberer, record)) {
  }
  return written;
}

struct Refused {};

// As the driver reads: the first record one by one, then the bytes of
// whole lines, `least` and more at a time, with `room` for plain text.
Written in_whole_lines(const std::string& path, std::size_t least,
                       std::size_t room, std::size_t block) {
  Written written;
  OneByOne one_by_one(written);
  Renumberer renumberer;
  SourceFile source(block);
  EXPECT_TRUE(source.open(path));
  std::string_view record;
  if (source.read_record(record) && !one_by_one.take(renumberer, record))
    return written;
  if (!source.lines_end_at_lf()) {
    while (source.read_record(record) && one_by_one.take(renumberer, record)) {
    }
    return written;
  }
  RecordBatch lines;
  PlainText plain{std::string(room, '\0')};
  long numbered = 0;
  const auto flush = [&] {
    written.text.append(plain.text());
    plain.used = 0;
  };
  bool ends_data = false;
  try {
    while (source.read_lines(lines, least, ends_data)) {
      number_lines(renumberer, lines.data(), lines.bytes(), plain, numbered,
                   flush, [&](std::string_view other) {
                     if (!one_by_one.take(renumberer, other)) throw Refused{};
                   });
      flush();
      lines.reuse(0);
    }
  } catch (const Refused&) {
  }
  return written;
}

void expect_same_in_whole_lines(const std::string& bytes,
                                const std::string& what) {
  test::ScratchDir dir;
  dir.write("P.BAS", bytes);
  const std::string path = dir.file("P.BAS");
  const Written expected = one_record_at_a_time(path);
  for (const auto& [least, room, block] :
       {std::tuple<std::size_t, std::size_t, std::size_t>{1, 300, 1},
        {7, 260, 3},
        {64, 1024, 65536},
        {65536, 131072, 65536}}) {
    const Written got = in_whole_lines(path, least, room, block);
    EXPECT_EQ(got.text, expected.text)
        << what << ", lines of " << least << ", room " << room;
    EXPECT_EQ(got.refusal, expected.refusal) << what;
    EXPECT_EQ(got.refused, expected.refused) << what;
  }
}

// Lines on either side of every rule that decides whether a line is plain.
TEST(NumberLines, NumbersAsOneRecordAtATime) {
  const std::string longest_plain(249, 'P');  // its number fits in front
  const struct {
    std::string what, bytes;
  } cases[] = {
      {"plain lines", "PRINT A\r\nPRINT B\r\nEND\r\n"},
      {"LF alone", "PRINT A\nPRINT B\nEND"},
      {"numbered lines between", "10 A\r\nB\r\nC\r\n20 D\r\nE\r\n"},
      {"a blank, a tab, a CR first", "A\r\n B\r\n\tC\r\n\rD\r\nE\r\n"},
      {"a NUL first", std::string("A\r\n\0B\r\nC\r\n", 11)},
      {"digits first", "A\r\n5B\r\n3\r\nC\r\n"},
      {"a tab inside, in a string too", "A\r\nB\tC\r\nD \"\t\"\r\nE\r\n"},
      {"CR CR LF and a lone CR", "A\r\r\nB\rC\r\nD\r\n"},
      {"empty lines and blanks", "A\r\n\r\n\n   \r\nB\r\n"},
      {"the longest plain lines", "A\r\n" + longest_plain + "\r\n" +
                                      longest_plain + "Q\r\n" +
                                      longest_plain + "\n"},
      {"lines past the limit", "A\r\n" + std::string(300, 'L') + "\r\nB\r\n"},
      {"the last line without a line end", "A\r\nB\r\nC"},
      {"the last line ends in a CR", "A\r\nB\r\nC\r"},
      {"a CR alone last", "A\r\nB\r\n\r"},
      {"^Z ends the data", "A\r\nB\r\x1a\nC\r\n"},
      {"up to the last line BASIC takes",
       "65526 A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n"},
      {"numbers out of order", "10 A\r\nB\r\nC\r\n11 D\r\nE\r\n"},
      {"a number alone", "10 A\r\nB\r\n20\r\nC\r\n"},
      {"a plain first line", "FIRST\r\n10 A\r\nB\r\n"},
      {"numbers that gain a digit",
       "8 A\r\nB\r\nC\r\n98 D\r\nE\r\nF\r\n998 G\r\nH\r\nI\r\n"
       "9998 J\r\nK\r\nL\r\n"},
      {"a tab far into a long line",
       "A\r\n" + std::string(100, 'T') + "\tU\r\nB\r\n" +
           std::string(63, 'S') + "\t\r\nC\r\n"},
  };
  for (const auto& c : cases) expect_same_in_whole_lines(c.bytes, c.what);
}

// Random programs of every kind of line, long and short, in any order.
TEST(NumberLines, NumbersRandomProgramsAsOneRecordAtATime) {
  std::mt19937 random(20261222);
  const std::vector<std::string> kinds = {
      "PRINT X",         "  INDENTED",   "\tTABBED",      "A\tB",
      "",                "   ",          "\r",            "10 NUMBERED",
      "7",               "X\r",          std::string(250, 'W'),
      std::string(248, 'V'), "Z\"\t\"", "\xFF\xFE TEXT",
      std::string(62, 'S'),  std::string(63, 'S'), std::string(64, 'S'),
      std::string(70, 'S') + "\t" + std::string(70, 'S')};
  for (int program = 0; program < 60; ++program) {
    std::string bytes;
    std::int32_t next_number = program % 3 == 0 ? 65500 : 1;
    const int lines = 1 + static_cast<int>(random() % 200);
    for (int i = 0; i < lines; ++i) {
      std::string line = kinds[random() % kinds.size()];
      if (line == "10 NUMBERED") {
        next_number += 1 + static_cast<std::int32_t>(random() % 40);
        line = std::to_string(next_number) + " NUMBERED";
      }
      bytes += line + (random() % 4 == 0 ? "\n" : "\r\n");
    }
    if (random() % 2 == 0) bytes += "LAST";
    expect_same_in_whole_lines(bytes, "random program " + std::to_string(program));
  }
}

}  // namespace
}  // namespace kv::tally
