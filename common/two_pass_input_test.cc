#include "common/two_pass_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/record_batch.h"
#include "tests/support/scratch.h"

namespace kv {
namespace {

using Records = std::vector<std::string>;

// Every record of the pass in hand: one by one until the input reads
// whole lines, then in batches of whole lines of `least` bytes and more,
// cut as a worker cuts them and counted as a pass counts them.
Records read_pass(TwoPassInput& input, std::size_t least) {
  Records records;
  std::string_view record;
  while (!input.reads_lines() && input.read_record(record))
    records.emplace_back(record);
  RecordBatch batch;
  bool ends_data = false;
  while (input.reads_lines() && input.read_lines(batch, least, ends_data)) {
    batch.cut_lines(ends_data);
    for (std::size_t i = 0; i < batch.size(); ++i)
      records.emplace_back(batch[i]);
    input.count_records(batch.size());
    batch.reuse(0);
  }
  return records;
}

struct Case {
  std::string what, bytes;
  Records records;
  // Whether the input goes on in whole lines after the first record: its
  // lines end at LF, or it has no line end at all.
  bool in_lines;
};

// The byte-order mark stays off the first record, and both passes read
// the same records, whether in whole lines or (for lines that end at CR
// alone) one by one.
TEST(TwoPassInput, BothPassesReadTheSameRecordsInWholeLines) {
  const Case cases[] = {
      {"CR LF", "10 A\r\n20 B\r\n30 C", {"10 A\n", "20 B\n", "30 C"}, true},
      {"a mark first",
       "\xEF\xBB\xBF"
       "10 A\r\n20 B\r\n",
       {"10 A\n", "20 B\n"},
       true},
      {"a mark and a line end alone",
       "\xEF\xBB\xBF\r\n20 B\n",
       {"\n", "20 B\n"},
       true},
      {"only a mark", "\xEF\xBB\xBF", {}, true},
      {"CR alone", "10 A\r20 B\r", {"10 A\n", "20 B"}, false},
      {"one line", "10 A", {"10 A"}, true},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    dir.write("P.BAS", c.bytes);
    for (std::size_t least : {1, 6, 65536}) {
      const std::string where = c.what + ", lines of " + std::to_string(least);
      TwoPassInput input(TwoPassInput::Passes::kTwo, 4);
      ASSERT_TRUE(input.open(dir.file("P.BAS"))) << where;
      EXPECT_EQ(read_pass(input, least), c.records) << where;
      EXPECT_EQ(input.most_records(), c.records.size()) << where;
      EXPECT_EQ(input.reads_lines(), c.in_lines) << where;
      ASSERT_TRUE(input.start_second_pass()) << where;
      EXPECT_FALSE(input.reads_lines()) << where << ": before its first record";
      EXPECT_EQ(read_pass(input, least), c.records) << where;
      EXPECT_EQ(input.most_records(), c.records.size()) << where;
      EXPECT_EQ(input.had_byte_order_mark(), c.bytes.starts_with(kByteOrderMark))
          << where;
    }
  }
}

// The first pass's input decides the line ends of the results, and the
// second pass cannot change them: not an input kept in memory, nor a file
// written anew between the passes.
TEST(TwoPassInput, KeepsTheLineEndsOfTheFirstPass) {
  test::ScratchDir dir;
  dir.write("P.BAS", "10 A\n20 B\r\n");
  TwoPassInput input;
  ASSERT_TRUE(input.open(dir.file("P.BAS")));
  EXPECT_EQ(input.line_end(), LineEnd::kLf);  // read ahead, before a record
  EXPECT_EQ(read_pass(input, 1), (Records{"10 A\n", "20 B\n"}));
  dir.write("P.BAS", "10 A\r\n20 B\r\n");
  ASSERT_TRUE(input.start_second_pass());
  EXPECT_EQ(read_pass(input, 1), (Records{"10 A\n", "20 B\n"}));
  EXPECT_EQ(input.line_end(), LineEnd::kLf);

  for (const auto& [bytes, end] :
       {std::pair{"10 A\r20 B", LineEnd::kCr}, std::pair{"", LineEnd::kCrLf},
        std::pair{"10 A", LineEnd::kCrLf}}) {
    SCOPED_TRACE(bytes);
    dir.write("Q.BAS", bytes);
    TwoPassInput once(TwoPassInput::Passes::kOne);
    ASSERT_TRUE(once.open(dir.file("Q.BAS")));
    read_pass(once, 1);
    EXPECT_EQ(once.line_end(), end);
  }
}

}  // namespace
}  // namespace kv
