// Work done on other threads, its results taken back in the order it was
// given.  A pass splits its records into batches, gives each batch to the
// workers, and takes the results back one by one, in the file's order, on
// its own thread: what is written and what is shown stays exactly as a
// pass over one record after another would have it, and only the work on
// the records themselves runs side by side.
//
// A job must not touch the console, the output or anything the giving
// thread changes while it runs; it works on what it was given and returns
// what it found.  An exception a job throws comes out of the `take` that
// takes its result.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kv {

// How many workers a pass may use on this machine: the processors this
// process may run on, less the one that reads and writes, at most `most`;
// 0 on a machine of one processor, where the work is done inline.
std::size_t worker_count(std::size_t most = 8);

// Keeps freed memory in the heap, for the program's whole run: the batches
// that a pass gives its workers, and what the workers give back, come and
// go by the hundred, and freed they went back to the system (the top of
// the heap trimmed, large blocks unmapped), so that the next batches
// faulted every page in again: 5,000 page faults on a million lines
// against 1,000.  What is resident stays what the batches in flight hold.
// A setting refused leaves the default.  Called first thing in main.
void keep_freed_memory_in_heap();
// The largest block that the heap then hands out itself (the most that
// M_MMAP_THRESHOLD takes), and the most it keeps free at its top.
inline constexpr int kLargestHeapBlock = 32 << 20;

// Starts a thread that never takes the interrupt signals: they stay with
// the thread that owns the terminal and the files, whose handler restores
// the one and removes the others.
std::thread quiet_thread(std::function<void()> body);

// The threads behind OrderedWork: they take jobs from one queue.  Workers
// start as jobs come, so a pass of one batch starts one thread; they never
// take the interrupt signals, which the giving thread handles.
class WorkerThreads {
 public:
  explicit WorkerThreads(std::size_t most_threads);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Queues the job; with no threads at all it runs at once, here.
  void run(std::function<void()> job);

 private:
  void work();

  const std::size_t most_threads_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

template <class Result>
class OrderedWork {
 public:
  // `threads` workers (0: every job runs inline, in `give`), and at most
  // `most_waiting` results given and not yet taken, which bounds the memory
  // that batches in flight hold.
  explicit OrderedWork(std::size_t threads = worker_count(),
                       std::size_t most_waiting = 0)
      : most_waiting_(most_waiting != 0 ? most_waiting : 2 * threads + 2),
        threads_(threads) {}

  // Whether as many results wait as may: take one before giving more.
  bool full() const { return waiting_.size() >= most_waiting_; }
  bool empty() const { return waiting_.empty(); }

  // Gives a job, a callable returning a Result.
  template <class Job>
  void give(Job&& job) {
    auto task =
        std::make_shared<std::packaged_task<Result()>>(std::forward<Job>(job));
    waiting_.push_back(task->get_future());
    threads_.run([task] { (*task)(); });
  }

  // The result of the oldest job not taken yet, waiting for it to be done.
  Result take() {
    std::future<Result> next = std::move(waiting_.front());
    waiting_.pop_front();
    return next.get();
  }

 private:
  const std::size_t most_waiting_;
  std::deque<std::future<Result>> waiting_;
  // Last, so that it is destroyed first: its threads end before the
  // results they would fill go.
  WorkerThreads threads_;
};

}  // namespace kv
