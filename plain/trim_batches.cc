/*
 * Collects records into batches, has each trimmed apart from the others, and joins the results in
 * the order the records came. take fills a batch and give_batch queues it; take_batch fetches the
 * oldest result and passes its text on, while loop_ on the calling thread carries the held line
 * and the count across batch borders. finish has to come last, since records may wait in the open
 * batch or the queue until then.
 */
#include "plain/trim_batches.h"

#include <utility>

#include "common/files.h"

namespace kv::plain {

TrimmedBatch trim_batch(RecordBatch records, LineEnd line_end,
                        std::string room) {
  TrimmedBatch trimmed;
  trimmed.written = std::move(room);
  trimmed.written.clear();
  TrimLoop loop(
      [&trimmed, line_end](std::string_view record) {
        append_file_record(trimmed.written, record, line_end);
      },
      nullptr);
  for (std::size_t i = 0; i < records.size(); ++i) loop.take(records[i]);
  trimmed.counted = loop.records_counted();
  // The loop is not finished here: what becomes of a comment line still held depends on the next
  // batch, so it is handed back, not written.
  if (loop.holding()) trimmed.held = loop.held();
  trimmed.records = std::move(records);
  return trimmed;
}

std::size_t trim_worker_count() { return worker_count(4); }

BatchedTrimLoop::BatchedTrimLoop(Sink write,
                                 TrimLoop::CounterShown show_counter,
                                 LineEnd line_end, TrimBatching batching)
    : write_(std::move(write)),
      loop_([this](std::string_view record) { write_record(record); },
            nullptr),
      show_counter_(std::move(show_counter)),
      line_end_(line_end),
      batch_records_(batching.batch_records),
      // Each worker has a batch, and one waits trimmed: the pass's own
      // thread, which gives and takes them, is the slower side.
      work_(batching.threads, batching.threads + 2) {}

void BatchedTrimLoop::take(std::string_view record) {
  batch_.add(record);
  if (batch_.is_full(batch_records_)) give_batch();
}

void BatchedTrimLoop::finish() {
  // The last batch may be short. The queue is drained before loop_.finish, as the records still in
  // it may follow a held line.
  if (!batch_.empty()) give_batch();
  while (!work_.empty()) take_batch();
  loop_.finish();
}

void BatchedTrimLoop::give_batch() {
  // Taking a batch first makes room in the queue and also refills the two spares used below.
  if (work_.full()) take_batch();
  RecordBatch given = std::move(spare_batch_);
  given.reuse(batch_.end());
  std::swap(given, batch_);
  work_.give([batch = std::move(given), line_end = line_end_,
              room = std::move(spare_text_)]() mutable {
    return trim_batch(std::move(batch), line_end, std::move(room));
  });
}

void BatchedTrimLoop::take_batch() {
  TrimmedBatch trimmed = work_.take();
  if (loop_.holding()) {
    // The comment line held decides what becomes of the records at the
    // start of the batch, which the worker could not know.
    for (std::size_t i = 0; i < trimmed.records.size(); ++i)
      loop_.take(trimmed.records[i]);
  } else {
    if (!trimmed.written.empty()) write_(trimmed.written);
    // The worker's text is already out, so loop_ only adopts its count and held line: a batch that
    // counted 2 on top of 1 leaves 3.
    loop_.carry_on(trimmed.counted, trimmed.held ? &*trimmed.held : nullptr);
  }
  if (show_counter_ && loop_.records_counted() != counter_shown_) {
    counter_shown_ = loop_.records_counted();
    show_counter_(counter_shown_);
  }
  spare_batch_ = std::move(trimmed.records);
  spare_text_ = std::move(trimmed.written);
}

void BatchedTrimLoop::write_record(std::string_view record) {
  record_.clear();
  append_file_record(record_, record, line_end_);
  write_(record_);
}

std::string trimmed_text(const std::vector<std::string>& records,
                         TrimBatching batching, int* counted,
                         LineEnd line_end) {
  std::string text;
  BatchedTrimLoop loop([&](std::string_view written) { text += written; },
                       nullptr, line_end, batching);
  for (const std::string& record : records) loop.take(record);
  loop.finish();
  // Read after finish, as batches still queued are not in the count yet.
  if (counted) *counted = loop.records_counted();
  return text;
}

}  // namespace kv::plain
