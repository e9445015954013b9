// The passes with their records cut into batches of every small size give
// exactly what one batch gives: the same output, error, record in error,
// warning and screen, on programs whose telling records fall on every
// batch boundary.
#include "plain/pass_batches.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/two_pass_input.h"
#include "plain/file_input_io.h"
#include "plain/memory_io.h"
#include "plain/passes.h"
#include "tests/support/scratch.h"

namespace kv::plain {
namespace {

// One batch: the passes as one walk over the records.
const BatchShape kOneWalk{.most_records = 1000000, .most_bytes = 1000000000};

// Batches of one and of three records: for the tests that stop the passes
// at every record.
std::vector<BatchShape> few_shapes() {
  std::vector<BatchShape> shapes;
  for (std::size_t records : {1u, 3u})
    shapes.push_back({.most_records = records, .most_bytes = 1000000000});
  return shapes;
}

std::vector<BatchShape> small_shapes() {
  std::vector<BatchShape> shapes;
  for (std::size_t records : {1u, 2u, 3u, 7u})
    shapes.push_back({.most_records = records, .most_bytes = 1000000000});
  // A batch cut by its bytes, before it holds its most records.
  shapes.push_back({.most_records = 1000, .most_bytes = 20});
  return shapes;
}

struct Outcome {
  PassError error = PassError::kNone;
  std::string record;
  std::string lower_case_record;
  std::string output;
  std::vector<std::pair<int, std::string>> shown;
  int pass_one_ended = 0;
  int reopened = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "error " << static_cast<int>(o.error) << " record '" << o.record
       << "' lower '" << o.lower_case_record << "' output '" << o.output
       << "' fields shown " << o.shown.size();
}

Outcome outcome_of(MemoryIo& io, const PassResult& result) {
  return {result.error, result.record, result.lower_case_record,
          io.output,    io.shown,      io.pass_one_ended,
          io.reopened};
}

Outcome passes(const std::vector<std::string>& program, const Options& options,
               const BatchShape& shape, int writes_left = -1,
               std::size_t fail_at = static_cast<std::size_t>(-1)) {
  MemoryIo io(program);
  io.writes_left = writes_left;
  io.fail_at = fail_at;
  const PassResult result = run_passes(io, options, shape);
  return outcome_of(io, result);
}

Options options_of(unsigned set) {
  Options options;
  options.lowercase_scan = (set & 1) != 0;
  options.indent_lines = (set & 2) != 0;
  options.remove_comments = (set & 4) != 0;
  options.rework_returns = (set & 8) != 0;
  return options;
}

struct Program {
  const char* what;
  std::vector<std::string> records;
};

const Program kPrograms[] = {
    {"thresholds reached in later batches",
     {"10 ON ERROR GOTO 90\n", "  X = 1\n", "20 IF ERL >= 35 THEN 60\n",
      "  Y = 2\n", "30 DELETE 45-55\n", "40 PRINT\n", "  Z = 3\n", "50 END\n",
      "60 IF 68 < ERL THEN 10\n", "70 PRINT\n", "80 PRINT\n",
      "90 RESUME NEXT\n"}},
    {"a threshold that no line reaches",
     {"10 IF ERL > 200 THEN 20\n", "20 END\n", "30 END\n"}},
    {"comments, DATA, tabs and lines that carry nothing",
     {"\n", "\r\n", "10 REM GOTO 40\n", "20 DATA 1, GOTO 30 : GOSUB 40\n",
      "  ' x\n", "30 PRINT\t\"A\tB\" : GOTO 50 ' z\n", "   \n", "40\n",
      "\r\r40 X = 1 : REM\n", "50 RETURN\n", "PRINT \"no number\"\n"}},
    {"lower-case keywords in several batches",
     {"10 PRINT\n", "20 PRINT\n", "30 x = 1 : goto 10\n", "40 PRINT\n",
      "50 gosub 20\n", "60 RETURN\n", "return\n"}},
    {"records without numbers first",
     {"PRINT 1\n", "  \n", "GOTO 20\n", "10 RETURN\n", "20 END\n"}},
    {"numbers alone before the first record processed",
     {"\n", "10\n", "5\n", "1234567\n", "20 GOTO 30\n", "30 RETURN\n"}},
    {"a first line below 3",
     {"\n", "2 PRINT\n", "10 END\n"}},
    {"numbers out of order in a later batch",
     {"10 PRINT\n", "20 PRINT\n", "  X = 1\n", "30 PRINT\n", "  Y = 2\n",
      "25 PRINT\n", "24 PRINT\n"}},
    {"a number repeated",
     {"10 PRINT\n", "20 PRINT\n", "20 PRINT\n", "30 PRINT\n"}},
    {"a number of six digits after others",
     {"10 PRINT\n", "20 GOTO 10\n", "  X = 1\n", "123456 PRINT\n",
      "5 PRINT\n"}},
    {"a number of six digits first",
     {"\n", "123456 PRINT\n", "5 PRINT\n"}},
    {"out of order before a number of six digits",
     {"10 PRINT\n", "20 PRINT\n", "15 PRINT\n", "123456 PRINT\n"}},
    {"a tokenized program", {"\xFF\x12\x34\n", "10 END\n"}},
    {"a tokenized program behind records that carry nothing",
     {"\n", "  \n", "10\n", "\xFF\x12\x34\n", "10 END\n"}},
    {"a tokenized mark after the first record processed",
     {"10 PRINT\n", "\xFF\x12\x34\n", "20 END\n"}},
    {"a last record without a line end",
     {"10 GOTO 30\n", "20 PRINT\n", "30 END"}},
    {"no records", {}},
    {"lower-case keywords in several batches, their lines kept by capitals",
     {"10 PRINT\n", "20 PRINT\n", "30 x = 1 : goto 10\n", "40 PRINT\n",
      "50 gosub 20\n", "60 RETURN\n", "return\n",
      "70 IF X THEN 10 ELSE GOSUB 20\n"}},
};

// Every batch shape gives what one walk gives, under every combination of
// the options that change the text.
TEST(PassBatches, EveryBatchShapeGivesWhatOneWalkGives) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    for (unsigned set = 0; set < 16; ++set) {
      const Options options = options_of(set);
      const Outcome expected = passes(program.records, options, kOneWalk);
      for (const BatchShape& shape : small_shapes())
        ASSERT_EQ(passes(program.records, options, shape), expected)
            << "options " << set << ", batches of " << shape.most_records;
    }
  }
}

// The one walk is the passes as they stood before the batches: a few of
// the results above, as the user sees them.
TEST(PassBatches, OneWalkGivesTheKnownResults) {
  const Outcome thresholds =
      passes(kPrograms[0].records, Options{}, kOneWalk);
  EXPECT_EQ(thresholds.output,
            "10 ON ERROR GOTO 90\n  X = 1\n IF ERL >= 35 THEN 60\n  Y = 2\n"
            " DELETE 45-55\n40 PRINT\n  Z = 3\n50 END\n"
            "60 IF 68 < ERL THEN 10\n70 PRINT\n PRINT\n90 RESUME NEXT\n");
  const Outcome out_of_order = passes(kPrograms[7].records, {}, kOneWalk);
  EXPECT_EQ(out_of_order.error, PassError::kOutOfOrder);
  EXPECT_EQ(out_of_order.record, "25 PRINT\n");
  // Without /L, line 10 would lose the number that goto needs.
  const Outcome lost = passes(kPrograms[3].records, {}, kOneWalk);
  EXPECT_EQ(lost.error, PassError::kLowerCaseLineLost);
  EXPECT_EQ(lost.record, "10");
  EXPECT_EQ(lost.output, "");
  EXPECT_EQ(passes(std::end(kPrograms)[-1].records, {}, kOneWalk)
                .lower_case_record,
            "30 x = 1 : goto 10\n");
}

// A write that fails at any record stops the pass there, with the screen
// as it was at that record, whatever the batches.
TEST(PassBatches, AFailedWriteStopsWhereOneWalkStops) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    for (unsigned set : {0u, 14u}) {
      const Options options = options_of(set);
      for (int writes = 0; writes <= 12; ++writes) {
        const Outcome expected =
            passes(program.records, options, kOneWalk, writes);
        for (const BatchShape& shape : few_shapes())
          ASSERT_EQ(passes(program.records, options, shape, writes), expected)
              << "options " << set << ", " << writes << " writes, batches of "
              << shape.most_records;
      }
    }
  }
}

TEST(PassBatches, AReadErrorAnywhereIsReportedAsOneWalkReportsIt) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    for (std::size_t at = 0; at <= program.records.size(); ++at) {
      const Outcome expected = passes(program.records, {}, kOneWalk, -1, at);
      for (const BatchShape& shape : few_shapes())
        ASSERT_EQ(passes(program.records, {}, shape, -1, at), expected)
            << "read error at " << at << ", batches of " << shape.most_records;
    }
  }
}

// An output that takes the text of a batch in the file's form, with its
// line ends, gets the bytes that writing each record in that form gives.
class FileTextIo : public MemoryIo {
 public:
  explicit FileTextIo(std::vector<std::string> records,
                      LineEnd line_end = LineEnd::kCrLf)
      : MemoryIo(std::move(records)), line_end_(line_end) {}
  bool write(std::string_view record) override {
    append_file_record(output, record, line_end_);
    return true;
  }
  bool takes_file_text() const override { return true; }
  LineEnd line_end() override { return line_end_; }
  bool write_file_text(std::string_view text) override {
    output += text;
    ++texts_written;
    return true;
  }
  int texts_written = 0;

 private:
  const LineEnd line_end_;
};

TEST(PassBatches, TextInTheFilesFormIsWhatTheRecordsWouldBe) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    for (unsigned set = 0; set < 48; ++set) {
      const Options options = options_of(set % 16);
      const LineEnd line_end =
          std::array{LineEnd::kCrLf, LineEnd::kLf, LineEnd::kCr}[set / 16];
      const Outcome records = passes(program.records, options, kOneWalk);
      std::string expected;
      for (std::size_t at = 0; at < records.output.size();) {
        const std::size_t end = records.output.find('\n', at);
        const std::size_t next =
            end == std::string::npos ? records.output.size() : end + 1;
        append_file_record(expected, records.output.substr(at, next - at),
                           line_end);
        at = next;
      }
      for (const BatchShape& shape : small_shapes()) {
        FileTextIo io(program.records, line_end);
        const PassResult result = run_passes(io, options, shape);
        EXPECT_EQ(result.error, records.error);
        if (result.error != PassError::kNone) continue;
        EXPECT_EQ(io.output, expected) << "options " << set;
        EXPECT_EQ(io.shown, records.shown);
      }
    }
  }
}

// The input read again for pass 2 holds other numbers than pass 1 saw (a
// file changed between the passes): the thresholds are still passed as one
// walk over the new records passes them.
class ChangingIo : public MemoryIo {
 public:
  ChangingIo(std::vector<std::string> first, std::vector<std::string> second)
      : MemoryIo(std::move(first)), second_(std::move(second)) {}
  bool read_record(std::string_view& record) override {
    if (reopened == 0) return MemoryIo::read_record(record);
    if (next_ >= second_.size()) return false;
    record = second_[next_++];
    return true;
  }

 private:
  std::vector<std::string> second_;
  std::size_t next_ = 0;
};

TEST(PassBatches, AnInputChangedBetweenThePassesIsWrittenAsOneWalkWritesIt) {
  const std::vector<std::string> first = {
      "10 IF ERL >= 25 THEN 10\n", "20 PRINT\n", "30 PRINT\n", "40 PRINT\n",
      "50 IF ERL > 44 THEN 10\n",  "60 PRINT\n"};
  const std::vector<std::string> second = {
      "10 IF ERL >= 25 THEN 10\n", "26 PRINT\n", "27 PRINT\n", "40 PRINT\n",
      "41 PRINT\n", "  X = 1\n", "46 PRINT\n", "47 PRINT\n", "90 PRINT\n"};
  // Without /C pass 2 runs record by record; with it, in batches.
  for (const Options& options : {options_of(0), options_of(4)}) {
    ChangingIo one_walk(first, second);
    ASSERT_EQ(run_passes(one_walk, options, kOneWalk).error, PassError::kNone);
    EXPECT_EQ(one_walk.output,
              "10 IF ERL >= 25 THEN 10\n26 PRINT\n PRINT\n PRINT\n PRINT\n"
              "  X = 1\n46 PRINT\n PRINT\n PRINT\n");
    for (const BatchShape& shape : small_shapes()) {
      ChangingIo io(first, second);
      ASSERT_EQ(run_passes(io, options, shape).error, PassError::kNone);
      EXPECT_EQ(io.output, one_walk.output)
          << "batches of " << shape.most_records;
    }
  }
}

Outcome outcome_of(const FileInputIo& io, const PassResult& result) {
  return {result.error, result.record, result.lower_case_record,
          io.output,    io.shown,      io.pass_one_ended,
          io.reopened};
}

// The program as a file holds it: CR LF line ends, but LF alone for every
// third line, and no line end where the last record has none.
// The program as a file holds it: its line ends CR LF but every third
// (the first one CR LF), or with `lf_first` LF but every third.
std::string file_text(const std::vector<std::string>& program,
                      bool lf_first = false) {
  std::string text;
  for (std::size_t i = 0; i < program.size(); ++i) {
    text += program[i];
    if (program[i].ends_with('\n') && (i % 3 != 2) != lf_first)
      text.insert(text.size() - 1, "\r");
  }
  return text;
}

// The records that reading the file one by one gives.
std::vector<std::string> records_of_file(const std::string& path) {
  TwoPassInput input(TwoPassInput::Passes::kOne);
  EXPECT_TRUE(input.open(path));
  std::vector<std::string> records;
  std::string record;
  while (input.read_record(record)) records.push_back(record);
  return records;
}

// The programs above, and some whose telling records come behind a first
// record processed that follows records read one by one.
std::vector<Program> programs_in_files() {
  std::vector<Program> programs(std::begin(kPrograms), std::end(kPrograms));
  programs.push_back(
      {"blank lines and numbers alone before the first record processed",
       {"\n", "  \n", "7\n", "10 GOTO 30\n", "20 PRINT\n", "  REM x\n",
        "30 END\n", "40 DATA 1, GOTO 20\n"}});
  programs.push_back({"/R with its first line behind blank lines",
                      {"\n", "\n", "5 GOSUB 20\n", "10 END\n", "20 RETURN\n",
                       "  RETURN ' back\n", "30 RETURN\n"}});
  programs.push_back(
      {"out of order far behind the first batch",
       {"10 PRINT\n", "  A = 1\n", "20 PRINT\n", "  B = 2\n", "30 PRINT\n",
        "  C = 3\n", "40 PRINT\n", "  D = 4\n", "35 PRINT\n"}});
  programs.push_back({"a number of six digits last",
                      {"10 GOTO 20\n", "20 PRINT\n", "30 PRINT\n",
                       "1000000 END\n"}});
  return programs;
}

// How a test of whole lines reads them: batches of 1, 2 or 7 bytes and
// more, the file read 1, 3 or all of its bytes at a time, the records
// before the first processed one in batches of 1 or many.
struct LineShape {
  BatchShape shape;
  std::size_t block_size;
};

std::vector<LineShape> line_shapes() {
  std::vector<LineShape> shapes;
  for (std::size_t least : {1u, 2u, 7u})
    for (std::size_t block : {1u, 3u})
      shapes.push_back({{.most_records = block == 1 ? 1u : 1000u,
                         .most_bytes = 1000000000,
                         .line_bytes = least},
                        block});
  shapes.push_back({{.line_bytes = 2}, 3});
  shapes.push_back({{.line_bytes = 7}, 65536});
  return shapes;
}

std::string where(unsigned set, const LineShape& s) {
  return "options " + std::to_string(set) + ", lines of " +
         std::to_string(s.shape.line_bytes) + " bytes, reads of " +
         std::to_string(s.block_size);
}

// Both passes over whole lines of a file give what one walk over its
// records gives, under every combination of the options, the output in
// records or in the file's form, with the line ends of its first line;
// pass 1 counts every record.
TEST(PassBatches, WholeLinesOfAFileGiveWhatOneWalkGives) {
  test::ScratchDir dir;
  const std::string path = dir.file("PROGRAM.BAS");
  for (const Program& program : programs_in_files()) {
    for (const bool lf_first : {false, true}) {
      SCOPED_TRACE(std::string(program.what) +
                   (lf_first ? ", LF first" : ", CR LF first"));
      test::write_bytes(path, file_text(program.records, lf_first));
      const std::vector<std::string> records = records_of_file(path);
      const bool first_line_ends =
          !records.empty() && records[0].ends_with('\n');
      const LineEnd line_end =
          lf_first && first_line_ends ? LineEnd::kLf : LineEnd::kCrLf;
      for (unsigned set = 0; set < 16; ++set) {
        const Options options = options_of(set);
        const Outcome expected = passes(records, options, kOneWalk);
        FileTextIo dos(records, line_end);
        run_passes(dos, options, kOneWalk);
        const std::vector<LineShape> shapes = line_shapes();
        for (std::size_t i = 0; i < shapes.size(); ++i) {
          const LineShape& s = shapes[i];
          // Every other shape writes the output in the file's form.
          const bool dos_text = i % 2 == 1;
          FileInputIo io(path, s.block_size, dos_text);
          ASSERT_TRUE(io.opened());
          const PassResult result = run_passes(io, options, s.shape);
          Outcome outcome = outcome_of(io, result);
          if (dos_text) {
            ASSERT_EQ(outcome.output, dos.output) << where(set, s);
            outcome.output = expected.output;
          }
          ASSERT_EQ(outcome, expected) << where(set, s);
          if (result.error == PassError::kNone) {
            EXPECT_EQ(io.most_records(), records.size()) << where(set, s);
          }
        }
      }
    }
  }
}

// A file written again between the passes: pass 2's batches of lines
// hold other records than pass 1's, and the output is still what one walk
// over the new records writes with what pass 1 found in the old ones.
TEST(PassBatches, WholeLinesOfAFileChangedBetweenThePassesAreWrittenAsOneWalkWritesThem) {
  struct Change {
    const char* what;
    std::vector<std::string> first, second;
  };
  const Change changes[] = {
      {"other numbers past the thresholds",
       {"10 IF ERL >= 25 THEN 10\n", "20 PRINT\n", "30 PRINT\n", "40 PRINT\n",
        "50 IF ERL > 44 THEN 10\n", "60 PRINT\n"},
       {"10 IF ERL >= 25 THEN 10\n", "26 PRINT\n", "27 PRINT\n", "40 PRINT\n",
        "41 PRINT\n", "  X = 1\n", "46 PRINT\n", "47 PRINT\n", "90 PRINT\n"}},
      {"longer lines, numbered where they had none",
       {"10 GOTO 40\n", "  A\n", "  B\n", "  C\n", "20 PRINT\n", "  D\n",
        "30 REM\n", "  E\n", "40 END\n"},
       {"10 GOTO 40\n", "  A = 1 : PRINT A ' one\n", "15 B = 2\n",
        "  C = 3 : REM the third\n", "20 PRINT\n", "  D\n", "25 PRINT 25\n",
        "  E = 5\n", "40 END\n", "50 GOTO 10\n"}},
      {"shorter, and fewer records",
       {"\n", "10 GOSUB 30\n", "  PRINT \"LONGER AND LONGER\"\n",
        "20 REM A COMMENT OF SOME LENGTH\n", "  X = 1 : Y = 2 : Z = 3\n",
        "30 RETURN\n", "  ' the end of it all\n"},
       {"\n", "10 GOSUB 30\n", "11 A\n", "12 B\n", "C\n", "30 RETURN\n"}},
  };
  test::ScratchDir dir;
  const std::string path = dir.file("PROGRAM.BAS");
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string second = file_text(change.second);
    for (unsigned set = 0; set < 16; ++set) {
      const Options options = options_of(set);
      ChangingIo one_walk(change.first, change.second);
      const Outcome expected =
          outcome_of(one_walk, run_passes(one_walk, options, kOneWalk));
      for (const LineShape& s : line_shapes()) {
        test::write_bytes(path, file_text(change.first));
        FileInputIo io(path, s.block_size, false);
        ASSERT_TRUE(io.opened());
        io.before_reopen = [&] { test::write_bytes(path, second); };
        ASSERT_EQ(outcome_of(io, run_passes(io, options, s.shape)), expected)
            << where(set, s);
      }
    }
  }
}

// The tables of batches scanned on their own join into the table of one.
TEST(ReferencedLines, MergeJoinsLinesOthersAndThresholds) {
  ReferencedLines a, b;
  for (int line : {0, 63, 64, 99999}) a.add(line);
  for (int line : {64, 65, 100000, -1}) b.add(line);
  a.add_threshold(10);
  b.add_threshold(20);
  b.add_threshold(10);
  a.merge(b);
  EXPECT_EQ(a.size(), 7u);
  for (int line : {0, 63, 64, 65, 99999, 100000, -1})
    EXPECT_TRUE(a.contains(line)) << line;
  EXPECT_FALSE(a.contains(1));
  EXPECT_EQ(a.thresholds(), (std::set<std::int32_t>{10, 20}));
}

// A batch's scan on its own: what the pass checks across batches.
TEST(ScanBatch, TellsWhatTheReaderChecksAcrossBatches) {
  RecordBatch batch;
  for (const char* record :
       {"\n", "7\n", "  X = 1\n", "20 GOTO 40\n", "30 goto 10\n", "25 END\n"})
    batch.add(record);
  const BatchScan scan = scan_batch(batch, {});
  EXPECT_EQ(scan.records, 6u);
  EXPECT_TRUE(scan.has_processed);
  EXPECT_EQ(scan.first_field, "");
  EXPECT_EQ(scan.first_number, 20);
  EXPECT_EQ(scan.first_numbered_record, "20 GOTO 40\n");
  EXPECT_EQ(scan.last_number, 30);
  EXPECT_EQ(scan.error, PassError::kOutOfOrder);
  EXPECT_EQ(scan.error_record, "25 END\n");
  EXPECT_EQ(scan.lower_case_record, "30 goto 10\n");
  EXPECT_TRUE(scan.state.references.contains(40));
  EXPECT_EQ(scan.shown.text(), "203025");
  EXPECT_EQ(scan.state.unnumbered,
            (std::vector<bool>{false, false, true, false, false, false}));
}

}  // namespace
}  // namespace kv::plain
