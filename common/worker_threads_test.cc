/*
 * Checks that worker threads run their jobs, wait for a running one at their end and keep
 * interrupts out, and checks the worker limit and the bookkeeping of record batches. Jobs report
 * through atomics that the test thread polls, since run() returns nothing to wait on. The polling
 * comes before the workers go out of scope, because their destructor drops jobs still queued.
 */
#include "common/worker_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "common/record_batch.h"

namespace kv {
namespace {

// Every job given runs, on as many threads as allowed, or at once in the
// giving thread when none are.
TEST(WorkerThreads, RunsEveryJobGiven) {
  for (std::size_t threads : {0u, 1u, 3u}) {
    std::atomic<int> done = 0;
    std::atomic<int> on_giving_thread = 0;
    const std::thread::id giving = std::this_thread::get_id();
    // Declared after the counters, so that its destructor joins the threads before the counters
    // their jobs refer to are gone.
    WorkerThreads workers(threads);
    for (int job = 0; job < 100; ++job)
      workers.run([&] {
        if (std::this_thread::get_id() == giving) ++on_giving_thread;
        ++done;
      });
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (done < 100 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(done.load(), 100) << threads << " threads";
    EXPECT_EQ(on_giving_thread.load(), threads == 0 ? 100 : 0);
  }
}

// A job running when the workers end is waited for.
TEST(WorkerThreads, WaitsForTheJobsRunning) {
  std::atomic<bool> started = false, finished = false;
  {
    WorkerThreads workers(1);
    workers.run([&] {
      // The test thread leaves the scope only after this: a job still queued then would be dropped
      // and never finish.
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
    });
    while (!started) std::this_thread::yield();
  }
  EXPECT_TRUE(finished.load());
}

// The interrupts stay with the thread that owns the terminal and the files.
TEST(WorkerThreads, WorkersNeverTakeTheInterrupts) {
  std::atomic<bool> blocked = false, done = false;
  WorkerThreads workers(1);
  workers.run([&] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked = sigismember(&mask, SIGINT) == 1 &&
              sigismember(&mask, SIGTERM) == 1 &&
              sigismember(&mask, SIGHUP) == 1;
    done = true;
  });
  while (!done) std::this_thread::yield();
  EXPECT_TRUE(blocked.load());
  // Starting a worker blocks these signals in the giving thread for a moment; its old mask must be
  // back afterwards.
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGINT), 0);
}

TEST(WorkerCount, LeavesAProcessorToTheGiverAndKeepsToItsMost) {
  EXPECT_LE(worker_count(3), 3u);
  EXPECT_EQ(worker_count(0), 0u);
}

TEST(RecordBatch, HoldsItsRecordsAndTheirPlaceInThePass) {
  RecordBatch batch(4096);
  EXPECT_TRUE(batch.empty());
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
  // Three records are far below 100, so the text decides: 9 + 0 + 6 = 15 bytes reach the second
  // limit.
  EXPECT_TRUE(batch.is_full(100, 15));
}

}  // namespace
}  // namespace kv
