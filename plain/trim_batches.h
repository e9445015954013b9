// The trim loop with its work shared among threads.  Trimming a record is
// the costly part of the trim pass, and the records depend on the ones
// before them only through a held comment line: a worker runs the loop over
// a batch of records as it would run holding no comment line, which it
// mostly does at a batch's start, and the thread that takes the records
// takes what the worker wrote, in the file's order.  A batch that starts
// behind a held comment line is done again there, record by record, so that
// what is written is exactly what TrimLoop alone writes.  What is left to
// that thread per record: its copy into a batch, and its share of one copy
// of the batch's text into the output.  On a million ordinary lines after
// /C, the trim alone cost that thread 54 ms; in batches, 15 to 30 ms.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/ordered_work.h"
#include "common/record_batch.h"
#include "plain/trim_rules.h"

namespace kv::plain {

// What a worker found for a batch of records.
struct TrimmedBatch {
  RecordBatch records;  // the batch, should it have to be done again
  // The records a loop holding no comment line writes for it, back to back
  // in the file's form: each line feed made the file's line end.
  std::string written;
  int counted = 0;  // the records it counts
  // The comment line it holds at the end of the batch, if any.
  std::optional<std::string> held;
};

// The work of one batch, as a worker does it; what is written goes into
// `room`, emptied first, with the line ends `line_end`.
TrimmedBatch trim_batch(RecordBatch records, LineEnd line_end,
                        std::string room = {});

// How many workers the trim pass uses by default.
std::size_t trim_worker_count();

// How the records are shared out: records to a batch (and at most
// RecordBatch::kMostBytes of them), and workers (0: the batches are trimmed
// on the calling thread).
struct TrimBatching {
  std::size_t batch_records = RecordBatch::kMostRecords;
  std::size_t threads = trim_worker_count();
};

// A TrimLoop whose records are trimmed by workers.  What it writes goes to
// the sink in the file's form, each line feed made `line_end`, in pieces
// of one or more records.  The counter is shown once for each batch, with
// the count at its end.
class BatchedTrimLoop {
 public:
  using Sink = std::function<void(std::string_view records)>;

  BatchedTrimLoop(Sink write, TrimLoop::CounterShown show_counter,
                  LineEnd line_end, TrimBatching batching = {});

  void take(std::string_view record);
  // The end of the input: every record taken is trimmed and written.
  void finish();
  int records_counted() const { return loop_.records_counted(); }

 private:
  void give_batch();
  void take_batch();
  void write_record(std::string_view record);

  Sink write_;
  TrimLoop loop_;
  TrimLoop::CounterShown show_counter_;
  int counter_shown_ = 0;
  const LineEnd line_end_;
  const std::size_t batch_records_;
  RecordBatch batch_;
  // The room of a batch and of its text taken back, filled again.
  RecordBatch spare_batch_;
  std::string spare_text_;
  // A record written by the loop here, its line end last.
  std::string record_;
  OrderedWork<TrimmedBatch> work_;
};

// The text that BatchedTrimLoop writes for the records, in the file's
// form; for tests.
std::string trimmed_text(const std::vector<std::string>& records,
                         TrimBatching batching, int* counted = nullptr,
                         LineEnd line_end = LineEnd::kCrLf);

}  // namespace kv::plain
