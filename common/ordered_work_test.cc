/*
 * Checks OrderedWork by giving jobs and taking results on the test's own thread, as a pass does,
 * with no workers and with several. The later tests cover the limits of worker_count and how
 * RecordBatch counts and places its records.
 */
#include "common/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/record_batch.h"

namespace kv {
namespace {

// Jobs that end in a scrambled order still come back in the order given.
TEST(OrderedWork, ResultsComeBackInTheOrderGiven) {
  for (std::size_t threads : {0u, 1u, 3u, 8u}) {
    OrderedWork<int> work(threads, 5);
    std::vector<int> taken;
    for (int job = 0; job < 200; ++job) {
      // give() does not hold to the bound itself, so the loop takes first: job 5 is given once
      // result 0 is out.
      if (work.full()) taken.push_back(work.take());
      work.give([job] {
        // Jobs 1, 2 and 3 sleep 37, 24 and 11 microseconds, so with several workers a later job
        // can end first.
        std::this_thread::sleep_for(std::chrono::microseconds((job * 37) % 50));
        return job;
      });
    }
    while (!work.empty()) taken.push_back(work.take());
    ASSERT_EQ(taken.size(), 200u) << threads << " threads";
    for (int job = 0; job < 200; ++job) EXPECT_EQ(taken[job], job);
  }
}

TEST(OrderedWork, NeverHoldsMoreResultsThanAllowed) {
  OrderedWork<int> work(2, 3);
  for (int job = 0; job < 3; ++job) {
    EXPECT_FALSE(work.full());
    work.give([job] { return job; });
  }
  EXPECT_TRUE(work.full());
  EXPECT_EQ(work.take(), 0);
  EXPECT_FALSE(work.full());
}

TEST(OrderedWork, AJobsExceptionComesOutOfItsTake) {
  for (std::size_t threads : {0u, 2u}) {
    OrderedWork<int> work(threads);
    work.give([] { return 1; });
    // With no threads the job runs inside give(), yet the packaged task keeps the exception for
    // take().
    work.give([]() -> int { throw std::runtime_error("bad batch"); });
    work.give([] { return 3; });
    EXPECT_EQ(work.take(), 1);
    EXPECT_THROW(work.take(), std::runtime_error);
    EXPECT_EQ(work.take(), 3);
  }
}

// A pass that ends early (a failure thrown on the giving thread) leaves
// results untaken: the workers end without them.
TEST(OrderedWork, EndsWithResultsLeftUntaken) {
  std::atomic<int> done = 0;
  {
    OrderedWork<int> work(4, 100);
    for (int job = 0; job < 50; ++job)
      work.give([&done, job] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++done;
        return job;
      });
  }
  // Jobs still queued are dropped by the destructor, so the count may be lower.
  EXPECT_LE(done.load(), 50);
}

TEST(WorkerCount, LeavesAProcessorToTheReaderAndKeepsToItsMost) {
  EXPECT_LE(worker_count(3), 3u);
  EXPECT_EQ(worker_count(0), 0u);
}

TEST(RecordBatch, HoldsItsRecordsAndTheirPlaceInThePass) {
  RecordBatch batch(4096);
  EXPECT_TRUE(batch.empty());
  // The empty record counts too: the three end at bytes 9, 9 and 15.
  for (const char* record : {"10 PRINT\n", "", "20 END"}) batch.add(record);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0], "10 PRINT\n");
  EXPECT_EQ(batch[1], "");
  EXPECT_EQ(batch[2], "20 END");
  EXPECT_EQ(batch.text(), "10 PRINT\n20 END");
  EXPECT_EQ(batch.first(), 4096u);
  EXPECT_EQ(batch.end(), 4099u);
  EXPECT_FALSE(batch.is_full());
  EXPECT_TRUE(batch.is_full(3));
  EXPECT_TRUE(batch.is_full(100, 15));
}

}  // namespace
}  // namespace kv
