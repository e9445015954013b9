#include "common/worker_threads.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <csignal>

namespace kv {

namespace {

std::size_t processors_at_hand() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const unsigned known = std::thread::hardware_concurrency();
  return known != 0 ? known : 1;
}

// Blocks the signals that the program's handlers take for as long as it
// lives: threads started meanwhile inherit the mask, so that an interrupt
// always reaches the thread that owns the terminal and the files.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT})
      sigaddset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

}  // namespace

void keep_freed_memory_in_heap() {
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kLargestHeapBlock);
}

std::thread quiet_thread(std::function<void()> body) {
  const SignalsBlocked blocked;
  return std::thread(std::move(body));
}

std::size_t worker_count(std::size_t most) {
  return std::min(processors_at_hand() - 1, most);
}

WorkerThreads::WorkerThreads(std::size_t most_threads)
    : most_threads_(most_threads) {}

WorkerThreads::~WorkerThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();  // what is left undone is no longer wanted
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerThreads::run(std::function<void()> job) {
  if (most_threads_ == 0) {
    job();
    return;
  }
  bool start_one = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    start_one = idle_ < jobs_.size() && threads_.size() < most_threads_;
  }
  if (start_one) {
    threads_.push_back(quiet_thread([this] { work(); }));
  } else {
    wake_.notify_one();
  }
}

void WorkerThreads::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace kv
