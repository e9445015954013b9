#include "short/batched_passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "common/two_pass_input.h"
#include "short/rename_pass.h"
#include "tests/support/scratch.h"

namespace kv::short_names {
namespace {

using Records = std::vector<std::string>;

// Programs whose records that matter (declarations, COMMON, CHAIN ALL,
// comments, DATA, strings, tabs, lines that are not written, the first and
// the last record) stand at many places, so that tiny batches put each of
// them first, last and alone in a batch somewhere.
const Records kPrograms[] = {
    {"10 DEFINT I-K:TOTAL=1\n", "20 COUNT%=I+J\n", "30 REM TOTAL\n",
     "40 DATA TOTAL, \"=RATE;\"\n", "\n", "50 RATE=TOTAL*COUNT%\n",
     "60 DEFSTR N\n", "70 NAME=\"A\":NAME$=\"B\"\n", "\r80 PRINT NAME\n",
     "90 IF RATE THEN 10 ' COUNT\n", "\n", "100 COMMON KEPT1, AMOUNT\n",
     "110 AMOUNT=KEPT1+X0\n", "120 END\n"},
    // Names first seen late that sort first, and a DEFDBL at the very end:
    // the plan depends on every batch.
    {"ZETA=1\n", "YPSILON=2\n", "\tX1F=ZETA\n", "AA=ZETA+YPSILON\n",
     " \n", "PRINT \"AB\tC\";AA\n", "A1=AA:B=A1\n", "AB$=\"Q\"\n",
     "RATE!=RATE+1\n", "RATE=0\n", "DEFDBL R\n"},
    // CHAIN ALL in the middle keeps every name of every batch.
    {"LONGNAME=1\n", "OTHER=2\n", "CHAIN \"NEXT\",10,ALL\n", "THIRD=3\n",
     "FOURTH=OTHER\n", "FIFTH=THIRD\n", "SIXTH=7\n", "SEVENTH=8\n",
     "EIGHTH=9\n"},
    // A file that ends without a line end, with a lone blank.
    {"COUNTER=1\n", "\n", "\n", "PRINT COUNTER\n", " "},
    {"ONLY=1"},
    {},
};

// The sequential passes, one record after another.
ProgramNames names_one_by_one(const Records& program) {
  ProgramNames names;
  for (const std::string& record : program) names.take(record);
  return names;
}

std::string renamed_one_by_one(const Records& program,
                               const RenameMap& renames) {
  std::string text;
  for (const std::string& record : program) {
    const std::string renamed = rename_record(record, renames);
    if (is_written(renamed)) append_file_record(text, renamed, LineEnd::kCrLf);
  }
  return text;
}

// Reads the program's records one by one, as the input does.
class Reading {
 public:
  explicit Reading(const Records& program) : program_(program) {}
  bool operator()(std::string_view& record) {
    if (next_ == program_.size()) return false;
    record = program_[next_++];
    return true;
  }
  std::size_t records_read() const { return next_; }

 private:
  const Records& program_;
  std::size_t next_ = 0;
};

struct Shape {
  std::size_t most_records;
};

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  for (std::size_t most_records : {1u, 2u, 3u, 7u, 4096u})
    all.push_back({most_records});
  return all;
}

Batching batching_of(const Shape& shape) {
  Batching batching;
  batching.most_records = shape.most_records;
  return batching;
}

std::string shape_name(const Shape& shape, std::size_t program) {
  return format("program %zu, batches of %zu records", program,
                shape.most_records);
}

void expect_same_plan(const std::vector<Renaming>& batched,
                      const std::vector<Renaming>& alone,
                      const std::string& where) {
  ASSERT_EQ(batched.size(), alone.size()) << where;
  for (std::size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(batched[i].name, alone[i].name) << where;
    EXPECT_EQ(batched[i].renamed, alone[i].renamed) << where;
    EXPECT_EQ(batched[i].new_name, alone[i].new_name) << where;
  }
}

// Pass 1 in batches plans what the sequential pass plans, and counts every
// record, in order.
TEST(BatchedPasses, ScanFindsWhatTheSequentialScanFinds) {
  for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
    const Records& program = kPrograms[p];
    const std::vector<Renaming> alone = names_one_by_one(program).plan();
    for (const Shape& shape : shapes()) {
      const std::string where = shape_name(shape, p);
      std::vector<std::uint64_t> counts;
      ProgramNames batched = scan_program(
          Reading(program),
          [&](std::uint64_t records) { counts.push_back(records); },
          batching_of(shape));
      expect_same_plan(batched.plan(), alone, where);
      for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_LT(counts[i - 1], counts[i]) << where;
      EXPECT_EQ(counts.empty() ? 0 : counts.back(), program.size()) << where;
    }
  }
}

// The map the renaming pass takes is the same too: every name of the
// program finds the same new name.
TEST(BatchedPasses, ScanGivesTheSequentialRenames) {
  for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
    const Records& program = kPrograms[p];
    const std::vector<Renaming> plan = names_one_by_one(program).plan();
    for (const Shape& shape : shapes()) {
      const RenameMap renames =
          scan_program(Reading(program), [](std::uint64_t) {},
                       batching_of(shape))
              .renames();
      EXPECT_EQ(renames.size(), rename_map(plan).size()) << shape_name(shape, p);
      for (const Renaming& entry : plan) {
        const std::string* found = renames.find(entry.name);
        ASSERT_EQ(found != nullptr, entry.renamed) << entry.name;
        if (found != nullptr) {
          EXPECT_EQ(*found, entry.new_name) << entry.name;
        }
      }
    }
  }
}

// Pass 2 in batches writes the sequential bytes, and each write holds the
// text of exactly the records it counts.
TEST(BatchedPasses, RenamingWritesTheSequentialBytesInOrder) {
  for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
    const Records& program = kPrograms[p];
    const RenameMap renames = names_one_by_one(program).renames();
    for (const Shape& shape : shapes()) {
      const std::string where = shape_name(shape, p);
      std::string written;
      std::uint64_t counted = 0;
      rename_program(
          Reading(program), renames, LineEnd::kCrLf,
          [&](std::uint64_t records, std::string_view text) {
            EXPECT_GT(records, counted) << where;
            counted = records;
            written.append(text);
            const Records before(program.begin(), program.begin() + records);
            EXPECT_EQ(written, renamed_one_by_one(before, renames)) << where;
          },
          batching_of(shape));
      EXPECT_EQ(counted, program.size()) << where;
      EXPECT_EQ(written, renamed_one_by_one(program, renames)) << where;
    }
  }
}

// The program as a file holds it: CR LF line ends, but for every third
// line, and no line end where the last record has none.
std::string file_text(const Records& program) {
  std::string text;
  for (std::size_t i = 0; i < program.size(); ++i) {
    const std::string& record = program[i];
    text += record;
    if (record.ends_with('\n') && i % 3 != 2)
      text.insert(text.size() - 1, "\r");
  }
  return text;
}

// Both passes read from a file: after the first record the batches cut
// the bytes of whole lines into records themselves, a few bytes or all of
// the file to a batch, read in blocks of a few bytes or of all of it.
TEST(BatchedPasses, PassesOverWholeLinesOfAFileDoWhatTheSequentialDo) {
  test::ScratchDir dir;
  for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
    const Records& program = kPrograms[p];
    dir.write("PROGRAM.BAS", file_text(program));
    const std::vector<Renaming> plan = names_one_by_one(program).plan();
    const RenameMap renames = names_one_by_one(program).renames();
    const std::string renamed = renamed_one_by_one(program, renames);
    {
      for (std::size_t most_bytes : {1u, 2u, 7u, 40u, 1u << 20}) {
        for (std::size_t block : {3u, 65536u}) {
          const std::string where =
              format("program %zu, %zu bytes to a batch, reads of %zu", p,
                     most_bytes, block);
          Batching batching;
          batching.most_bytes = most_bytes;
          TwoPassInput input(TwoPassInput::Passes::kTwo, block);
          ASSERT_TRUE(input.open(dir.file("PROGRAM.BAS"))) << where;
          const auto read = [&](std::string_view& record) {
            return input.read_record(record);
          };
          std::uint64_t scanned = 0;
          ProgramNames found = scan_program(
              read,
              [&](std::uint64_t records) {
                EXPECT_GT(records, scanned) << where;
                scanned = records;
              },
              batching, input);
          EXPECT_EQ(scanned, program.size()) << where;
          EXPECT_EQ(input.most_records(), program.size()) << where;
          expect_same_plan(found.plan(), plan, where);

          ASSERT_TRUE(input.start_second_pass()) << where;
          std::string written;
          std::uint64_t counted = 0;
          rename_program(
              read, renames, LineEnd::kCrLf,
              [&](std::uint64_t records, std::string_view text) {
                counted = records;
                written.append(text);
                const Records before(program.begin(),
                                     program.begin() + records);
                EXPECT_EQ(written, renamed_one_by_one(before, renames)) << where;
              },
              batching, input);
          EXPECT_EQ(counted, program.size()) << where;
          EXPECT_EQ(written, renamed) << where;
          EXPECT_FALSE(input.read_failed()) << where;
        }
      }
    }
  }
}

// A batch is also taken on once it holds its most bytes.
TEST(BatchedPasses, BatchesEndAtTheirMostBytes) {
  const Records& program = kPrograms[0];
  const RenameMap renames = names_one_by_one(program).renames();
  Batching batching;
  batching.most_bytes = 1;
  std::vector<std::uint64_t> counts;
  rename_program(
      Reading(program), renames, LineEnd::kCrLf,
      [&](std::uint64_t records, std::string_view) {
        counts.push_back(records);
      },
      batching);
  ASSERT_EQ(counts.size(), program.size());
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 1);
}

// A failure in the middle of a pass (a read or a write that fails) comes
// out of the pass, and nothing is written behind it.
TEST(BatchedPasses, AFailureEndsThePassCleanly) {
  Records program;
  for (int i = 0; i < 200; ++i)
    program.push_back(format("%d TOTAL%d=TOTAL%d+1\n", i, i % 7, i % 5));
  const RenameMap renames = names_one_by_one(program).renames();
  for (const Shape& shape : shapes()) {
    const std::string where = shape_name(shape, 0);
    Reading reading(program);
    const auto failing_read = [&](std::string_view& record) {
      if (reading.records_read() == 150) throw std::runtime_error("read");
      return reading(record);
    };
    EXPECT_THROW(scan_program(failing_read, [](std::uint64_t) {},
                              batching_of(shape)),
                 std::runtime_error)
        << where;

    std::uint64_t written_through = 0;
    int writes_after_failure = 0;
    EXPECT_THROW(rename_program(
                     Reading(program), renames, LineEnd::kCrLf,
                     [&](std::uint64_t records, std::string_view) {
                       if (written_through >= 100) ++writes_after_failure;
                       written_through = records;
                       if (records >= 100) throw std::runtime_error("write");
                     },
                     batching_of(shape)),
                 std::runtime_error)
        << where;
    EXPECT_EQ(writes_after_failure, 0) << where;
  }
}

}  // namespace
}  // namespace kv::short_names
