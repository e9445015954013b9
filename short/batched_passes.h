// Both passes of kv-short with the work on the records shared among
// threads.  The giving thread reads the records as a pass over one record
// after another does, copies them into batches and gives each batch to a
// worker; it takes the results back in the file's order and does there
// all that must keep that order: pass 1 merges the batches' names into the
// program's, pass 2 writes the batches' renamed text.
//
// The passes take their records from `read` (bool(std::string_view&),
// false at the end, as TwoPassInput::read_record) and tell the giving
// thread's side what they have done through callbacks, so that the driver
// keeps the screen and the failures while a test can run them on text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ordered_work.h"
#include "common/record_batch.h"
#include "short/name_table.h"

namespace kv::short_names {

// How a pass shares out its records; the driver takes the defaults, a
// test picks tiny batches and few threads.
struct Batching {
  // What was measured on a million lines: the reading thread is the
  // slowest, so more than a few workers only wait for it (2, 4 and 8 took
  // the same time within the spread between runs, and each worker more
  // costs memory); batches of 128 KiB took a sixth less time than of
  // 64 KiB, as a worker is woken once for each batch.  Each worker has
  // one batch in hand and two more wait in all: the batches in flight
  // hold about 3 MiB.
  static constexpr std::size_t kMostWorkers = 4;
  static constexpr std::size_t kMostBytes = 128 * 1024;

  std::size_t threads = worker_count(kMostWorkers);
  std::size_t most_records = RecordBatch::kMostRecords;
  std::size_t most_bytes = kMostBytes;
  // The batches given and not taken back yet.
  std::size_t most_waiting() const { return threads + 2; }
};

// Pass 1's work on one batch: what its records tell of the program's names.
ProgramNames names_of_batch(const RecordBatch& batch);

// Pass 2's work on one batch: its records renamed, those written (see
// is_written) put into `text` as the result file holds them, line ends
// CR LF.  `text` is emptied first; its room is kept.
void rename_batch(const RecordBatch& batch, const RenameMap& renames,
                  std::string& text);

// Reads every record with `read`, gives them out in batches, and hands
// each batch with its result, in the order read, to `use` on this thread.
// `work(batch, result)` fills a Result on a worker; it gets the result
// room of a batch used before, or a new one.  The batches and results
// taken back are filled again, which saves the page faults of fresh
// memory for each.
template <class Result, class Read, class Work, class Use>
void share_out_records(const Batching& batching, Read&& read, Work work,
                       Use&& use) {
  // A batch and its result travel together to a worker and back.
  struct Load {
    RecordBatch batch;
    Result result{};
  };
  std::vector<Load> spare;
  // Declared behind `spare` and `work`, so that a failure thrown here ends
  // the workers before what their jobs hold goes.
  OrderedWork<Load> loads(batching.threads, batching.most_waiting());
  const auto take_one = [&] {
    Load done = loads.take();
    use(std::as_const(done.batch), done.result);
    spare.push_back(std::move(done));
  };
  const auto give = [&](Load&& load) {
    if (loads.full()) take_one();
    loads.give([&work, load = std::move(load)]() mutable {
      work(std::as_const(load.batch), load.result);
      return std::move(load);
    });
  };

  std::uint64_t records = 0;
  Load filling;
  std::string_view record;
  while (read(record)) {
    filling.batch.add(record);
    ++records;
    if (!filling.batch.is_full(batching.most_records, batching.most_bytes))
      continue;
    give(std::move(filling));
    if (spare.empty()) {
      filling = Load{RecordBatch(records)};
    } else {
      filling = std::move(spare.back());
      spare.pop_back();
    }
    filling.batch.reuse(records);
  }
  if (!filling.batch.empty()) give(std::move(filling));
  while (!loads.empty()) take_one();
}

// Pass 1: the names of every record that `read` gives.  `counted(n)` is
// told, in order, that the first n records have been taken.
template <class Read, class Counted>
ProgramNames scan_program(Read&& read, Counted&& counted,
                          const Batching& batching = {}) {
  ProgramNames found;
  share_out_records<ProgramNames>(
      batching, read,
      [](const RecordBatch& batch, ProgramNames& names) {
        names = names_of_batch(batch);
      },
      [&](const RecordBatch& batch, ProgramNames& names) {
        found.merge(std::move(names));
        counted(batch.end());
      });
  return found;
}

// Pass 2: every record that `read` gives, renamed.  `write(n, text)` gets,
// in order, the text of the records up to the nth, as the result file
// holds it.  `renames` is read by the workers: it stays as it is until
// the pass returns.
template <class Read, class Write>
void rename_program(Read&& read, const RenameMap& renames, Write&& write,
                    const Batching& batching = {}) {
  share_out_records<std::string>(
      batching, read,
      [&renames](const RecordBatch& batch, std::string& text) {
        rename_batch(batch, renames, text);
      },
      [&](const RecordBatch& batch, const std::string& text) {
        write(batch.end(), std::string_view(text));
      });
}

}  // namespace kv::short_names
