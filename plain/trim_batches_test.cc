/*
 * Holds the batched trim to the output of the plain loop: trim_records run over the same records
 * gives the text that trimmed_text must match, whatever the batch size and thread count. One table
 * of programs serves these comparisons, first each program alone behind filler, then all of them
 * strung together. The remaining tests drive BatchedTrimLoop directly with sinks of their own, to
 * see when the counter is shown and what a failing write leaves behind.
 */
#include "plain/trim_batches.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/files.h"
#include "plain/trim_rules.h"

namespace kv::plain {
namespace {

using Records = std::vector<std::string>;

struct Program {
  const char* what;
  Records records;
};

// Programs whose records depend on the ones before them in the trim loop:
// each is run behind 0 to 6 records of filler, so that every one of its
// records stands first, last and in between in batches of 1, 2, 3 and 7.
const Program kPrograms[] = {
    {"a held comment line and its follower",
     {"100 REM start\n", " PRINT  X , Y\n", "110 GOTO 100\n"}},
    {"empty followers between a held line and its follower",
     {"100 REM x\n", "\n", "    \n", "\r\n", "   ", " PRINT  X\n", "Y=2\n"}},
    {"a numbered follower, trimmed again and held in its turn",
     {"100 REM x\n", "110 REM  y\n", "Z = 1\n", "120 ' z\n", "\n",
      "130   PRINT  1\n"}},
    {"numbered followers behind blanks and carriage returns",
     {"100 REM x\n", "\r\r  110  REM y\n", "  \r120 X = 1\n", "\rA = 1\n",
      "130 ' w\n", "\r140  B = 2\n"}},
    {"empty records, in their own right and held",
     {"\n", std::string("\0X\n", 3), "\r\n", "  \n", "PRINT  1\n", "\n",
      "100 REM x\n", std::string("\0Y\n", 3), "\t\n", "PRINT  2\n"}},
    {"lone carriage returns", {"10 A\rB = 1\n", "\rY  = 1\n", "20 '\r\n",
                               "\r\rC = 3\n", "\r"}},
    {"DATA keeps its blanks", {"100 REM d\n", "DATA  1 ,  2\n",
                               "110 DATA A  B\n", "120 REM e\n",
                               "130 DATA  X\n"}},
    {"a metacommand keeps its comment line",
     {"100 REM $INCLUDE: 'FILE'\n", "Y = 2\n", "110 rem x\n", "y = 3\n"}},
    {"a comment line as the last record", {"A = 1\n", "100 REM x\n"}},
    {"a comment line followed only by empty records",
     {"100 REM x\n", "\n", "  \n", "\r\n"}},
    {"the last record without a line end",
     {"100 REM x\n", "\n", "10 PRINT  X  "}},
    {"a held line merged with a last record without a line end",
     {"100 REM x\n", "  PRINT  X  "}},
    {"a record longer than a batch's bytes",
     {"100 REM " + std::string(300000, 'c') + "\n",
      "PRINT \"" + std::string(300000, 'p') + "\"   ;  X\n", "110 END\n"}},
};

// Records that hold nothing for the loop: they shift the program along.
Records behind_filler(const Records& program, int filler) {
  // The doubled blanks give the workers something to trim in the filler too. With 2 records of
  // filler and 3 to a batch, a program's opening comment line ends the first batch, and its
  // follower opens the next while the line is held.
  Records records;
  for (int n = 0; n < filler; ++n)
    records.push_back(std::to_string(n + 1) + " X  =  " + std::to_string(n) +
                      "\n");
  records.insert(records.end(), program.begin(), program.end());
  return records;
}

// The text of the records that the loop alone writes, in the file's form.
std::string joined(const Records& records,
                   LineEnd line_end = LineEnd::kCrLf) {
  std::string text;
  for (const std::string& record : records)
    append_file_record(text, record, line_end);
  return text;
}

TEST(TrimBatches, WriteWhatTheLoopAloneWrites) {
  for (const Program& program : kPrograms) {
    for (int filler = 0; filler <= 6; ++filler) {
      const Records records = behind_filler(program.records, filler);
      int alone_counted = -1;
      // Worked out once for each filler, outside the loops below, since neither batch size nor
      // threads may change it.
      const std::string alone = joined(trim_records(records, &alone_counted));
      for (const std::size_t batch_records : {1, 2, 3, 7}) {
        for (const std::size_t threads : {0, 1, 3}) {
          SCOPED_TRACE(std::string(program.what) + ", " +
                       std::to_string(filler) + " records before it, " +
                       std::to_string(batch_records) + " to a batch, " +
                       std::to_string(threads) + " threads");
          int counted = -1;
          EXPECT_EQ(trimmed_text(records, {batch_records, threads}, &counted),
                    alone);
          // Checked apart from the text, because a batch done again behind a held line must not
          // count twice, once from the worker and once from loop_.
          EXPECT_EQ(counted, alone_counted);
        }
      }
    }
  }
}

// Strung together, the programs also meet at their seams: one that ends in a comment line is
// followed by another that opens with one, and records without a line end land in mid-run.
TEST(TrimBatches, AllTheProgramsInOneRun) {
  Records records;
  for (const Program& program : kPrograms)
    records.insert(records.end(), program.records.begin(),
                   program.records.end());
  const std::string alone = joined(trim_records(records));
  // The records number far fewer than 4096, so with that size no batch closes on its count.
  for (const std::size_t batch_records : {1, 2, 3, 7, 4096})
    for (const std::size_t threads : {0, 1, 3})
      EXPECT_EQ(trimmed_text(records, {batch_records, threads}), alone)
          << batch_records << " to a batch, " << threads << " threads";
}

// The workers and the loop put the line ends of the output's file.
TEST(TrimBatches, WriteTheLineEndsOfTheFile) {
  Records records;
  for (const Program& program : kPrograms)
    records.insert(records.end(), program.records.begin(),
                   program.records.end());
  for (const LineEnd line_end : {LineEnd::kLf, LineEnd::kCr}) {
    const std::string alone = joined(trim_records(records), line_end);
    for (const std::size_t batch_records : {1, 3, 4096})
      for (const std::size_t threads : {0, 3})
        EXPECT_EQ(trimmed_text(records, {batch_records, threads}, nullptr,
                               line_end),
                  alone)
            << batch_records << " to a batch, " << threads << " threads";
  }
}

TEST(TrimBatches, TheCounterIsShownOnceABatchWithTheCountAtItsEnd) {
  for (const std::size_t threads : {0, 3}) {
    std::vector<int> shown;
    BatchedTrimLoop loop([](std::string_view) {},
                         [&](int count) { shown.push_back(count); },
                         LineEnd::kCrLf, {2, threads});
    // Batches: a comment line and its merged follower (1), two empty
    // records (still 1, not shown again), two records (3), one (4).
    for (const char* record :
         {"100 REM x\n", "PRINT X\n", "\n", "\n", "A=1\n", "B=2\n", "C=3\n"})
      loop.take(record);
    // With 2 to a batch the seventh record stands alone, and finish gives it as a short batch; the
    // 4 comes from there.
    loop.finish();
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 4})) << threads << " threads";
  }
}

// The count stays at 0, where counter_shown_ starts, so neither the full batch of two nor the
// short one behind it shows anything.
TEST(TrimBatches, NoCountedRecordShowsNoCounter) {
  bool shown = false;
  BatchedTrimLoop loop([](std::string_view) {}, [&](int) { shown = true; },
                       LineEnd::kCrLf, {2, 3});
  for (const char* record : {"\n", "  \n", "\r\n"}) loop.take(record);
  loop.finish();
  EXPECT_FALSE(shown);
}

// A write that fails ends the loop while workers still trim the batches
// behind; the loop goes without waiting for them to be taken.
TEST(TrimBatches, AFailedWriteEndsTheLoopWithBatchesInFlight) {
  for (const std::size_t threads : {0, 1, 3}) {
    std::string written;
    int writes = 0;
    auto run = [&] {
      // The loop lives inside the lambda, so the exception destroys it, queued batches included,
      // before `written` is compared.
      BatchedTrimLoop loop(
          [&](std::string_view records) {
            // Thrown before the append, so the third piece leaves nothing in `written`. No record
            // here is a comment line, so each batch arrives as one piece of three records, and two
            // pieces make records 0 to 5.
            if (++writes == 3) throw std::runtime_error("full");
            written += records;
          },
          nullptr, LineEnd::kCrLf, {3, threads});
      // 1000 records make 334 batches, far more than the threads + 2 the queue is given, so the
      // third write happens inside take, with later batches already queued.
      for (int n = 0; n < 1000; ++n)
        loop.take(std::to_string(n) + " PRINT  " + std::to_string(n) + "\n");
      loop.finish();
    };
    EXPECT_THROW(run(), std::runtime_error) << threads << " threads";
    EXPECT_EQ(written,
              "0 PRINT 0\r\n1 PRINT 1\r\n2 PRINT 2\r\n"
              "3 PRINT 3\r\n4 PRINT 4\r\n5 PRINT 5\r\n");
  }
}

}  // namespace
}  // namespace kv::plain
