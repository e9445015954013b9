// The threads of a run over many files (common/batch_run.h): each file is
// the job of one worker, and the thread that reads the command line and
// takes the interrupts waits for them in the files' order.  Real programs
// are small (a tokenized program holds at most 64 KB), so the work is
// shared out across files: the passes over one file run on one thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

// How many workers a run may use on this machine: the processors this
// process may run on, less the one that gives out the work, at most
// `most`; 0 on a machine of one processor, where the work is done inline.
std::size_t worker_count(std::size_t most);

// Keeps freed memory in the heap, for the program's whole run: the batches
// of a pass, and what is made of them, come and go by the hundred, and
// freed they went back to the system (the top of the heap trimmed, large
// blocks unmapped), so that the next batches faulted every page in again:
// 5,000 page faults on a million lines against 1,000.  A setting refused
// leaves the default.  Called first thing in main.
void keep_freed_memory_in_heap();
// The largest block that the heap then hands out itself (the most that
// M_MMAP_THRESHOLD takes), and the most it keeps free at its top.
inline constexpr int kLargestHeapBlock = 32 << 20;

// Starts a thread that never takes the interrupt signals: they stay with
// the thread that owns the terminal and the files, whose handler restores
// the one and removes the others.
std::thread quiet_thread(std::function<void()> body);

// Threads that take jobs from one queue.  Workers start as jobs come, so
// that a run of one job starts one thread; they never take the interrupt
// signals, which the giving thread handles.  Jobs not started when it
// ends are dropped; those running are waited for.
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

}  // namespace kv
