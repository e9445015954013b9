// The batches of a pass in the workers' hands: each travels to a worker
// with the room for its result and comes back, in the file's order, to be
// filled again.  Fresh memory for each batch would cost its page faults,
// and its clearing, again.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "common/ordered_work.h"
#include "common/record_batch.h"

namespace kv {

// A batch on its way to a worker and back: its records, or the bytes of
// whole lines that the worker cuts into records before its work, and what
// the worker made of them.  The reading thread learns how many records a
// batch of lines held, and places it in the pass, when it takes it back.
template <class Result>
struct BatchLoad {
  RecordBatch batch;
  Result result;
  bool in_lines = false;   // the batch holds the bytes of lines
  bool ends_data = false;  // the lines end the input (RecordBatch::cut_lines)
};

template <class Result>
class SharedBatches {
 public:
  // `threads` workers, and at most `most_waiting` batches given and not
  // taken back yet (OrderedWork).
  SharedBatches(std::size_t threads, std::size_t most_waiting)
      : work_(threads, most_waiting) {}

  // An empty batch, of records or of lines.
  BatchLoad<Result> fresh(bool in_lines) {
    BatchLoad<Result> load;
    if (!spare_.empty()) {
      load = std::move(spare_.back());
      spare_.pop_back();
    }
    load.batch.reuse(0);
    load.in_lines = in_lines;
    load.ends_data = false;
    return load;
  }
  bool full() const { return work_.full(); }
  bool empty() const { return work_.empty(); }
  // Gives the batch to a worker, which calls `work(batch, result)`.
  template <class Work>
  void give(BatchLoad<Result>&& load, Work work) {
    work_.give([work, load = std::move(load)]() mutable {
      if (load.in_lines) load.batch.cut_lines(load.ends_data);
      work(std::as_const(load.batch), load.result);
      return std::move(load);
    });
  }
  // The oldest batch given, done; `keep` it once it has been used.
  BatchLoad<Result> take() { return work_.take(); }
  void keep(BatchLoad<Result>&& load) { spare_.push_back(std::move(load)); }

 private:
  std::vector<BatchLoad<Result>> spare_;
  // Behind `spare_`, so that a failure thrown on the reading thread ends
  // the workers before what their jobs hold goes.
  OrderedWork<BatchLoad<Result>> work_;
};

}  // namespace kv
