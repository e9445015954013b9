// Both passes of kv-short with the work on the records shared among
// threads.  The giving thread reads the input in batches, the bytes of
// whole lines that the worker cuts into records where it can (a file read
// for itself), otherwise records copied one by one, and gives each batch
// to a worker; it takes the results back in the file's order and does
// there all that must keep that order: pass 1 merges the batches' names
// into the program's, pass 2 writes the batches' renamed text.
//
// The passes take their records from `read` (bool(std::string_view&),
// false at the end, as TwoPassInput::read_record) and, once it can give
// them, whole lines from `lines` (as TwoPassInput), and tell the giving
// thread's side what they have done through callbacks, so that the driver
// keeps the screen and the failures while a test can run them on text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/ordered_work.h"
#include "common/record_batch.h"
#include "common/shared_batches.h"
#include "short/name_table.h"

namespace kv::short_names {

// How a pass shares out its records; the driver takes the defaults, a
// test picks tiny batches and few threads.
struct Batching {
  // What was measured on a million lines: while the reading thread copied
  // each record into a batch, it was the slowest, and more than 4 workers
  // only waited for it.  Now that it only reads the bytes of whole lines
  // and the workers cut them, 8 workers take a quarter less time than 4
  // (0.104 against 0.138 s).  Batches of 128 KiB took a sixth less time
  // than of 64 KiB, as a worker is woken once for each batch.  Each worker
  // has one batch in hand and two more wait in all: the batches in flight
  // hold about 1.3 MiB.
  static constexpr std::size_t kMostWorkers = 8;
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
// is_written) put into `text` as the result file holds them, with the
// line ends `line_end`.  `text` is emptied first; its room is kept.
void rename_batch(const RecordBatch& batch, const RenameMap& renames,
                  LineEnd line_end, std::string& text);

// Reads every record with `read`, gives them out in batches, and hands
// each batch with its result, in the order read, to `use` on this thread.
// `work(batch, result)` fills a Result on a worker; it gets the result
// room of a batch used before, or a new one.  The batches and results
// taken back are filled again, which saves the page faults of fresh
// memory for each.
//
// Once `lines` reads whole lines (after the first record, which `read`
// always gives), the rest comes in its bytes as read, and the worker cuts
// them into records before its work: the reading thread then only reads.
template <class Result, class Read, class Lines, class Work, class Use>
void share_out_records(const Batching& batching, Read&& read, Lines& lines,
                       Work work, Use&& use) {
  SharedBatches<Result> loads(batching.threads, batching.most_waiting());
  std::uint64_t taken = 0;  // the records of the batches taken back
  const auto take_one = [&] {
    BatchLoad<Result> done = loads.take();
    done.batch.place_at(taken);
    if (done.in_lines) lines.count_records(done.batch.size());
    taken = done.batch.end();
    use(std::as_const(done.batch), done.result);
    loads.keep(std::move(done));
  };
  const auto give = [&](BatchLoad<Result>&& load) {
    if (loads.full()) take_one();
    loads.give(std::move(load), work);
  };

  BatchLoad<Result> filling = loads.fresh(false);
  std::string_view record;
  while (!lines.reads_lines() && read(record)) {
    filling.batch.add(record);
    if (!filling.batch.is_full(batching.most_records, batching.most_bytes))
      continue;
    give(std::move(filling));
    filling = loads.fresh(false);
  }
  if (!filling.batch.empty()) give(std::move(filling));
  if (lines.reads_lines()) {
    for (filling = loads.fresh(true);
         lines.read_lines(filling.batch, batching.most_bytes,
                          filling.ends_data);
         filling = loads.fresh(true))
      give(std::move(filling));
  }
  while (!loads.empty()) take_one();
}

// Pass 1: the names of every record that `read` or `lines` gives (see
// share_out_records).  `counted(n)` is told, in order, that the first n
// records have been taken.
template <class Read, class Counted, class Lines = NoWholeLines>
ProgramNames scan_program(Read&& read, Counted&& counted,
                          const Batching& batching = {},
                          Lines&& lines = Lines{}) {
  ProgramNames found;
  share_out_records<ProgramNames>(
      batching, read, lines,
      [](const RecordBatch& batch, ProgramNames& names) {
        names = names_of_batch(batch);
      },
      [&](const RecordBatch& batch, ProgramNames& names) {
        found.merge(std::move(names));
        counted(batch.end());
      });
  return found;
}

// Pass 2: every record that `read` or `lines` gives, renamed.
// `write(n, text)` gets, in order, the text of the records up to the nth,
// as the result file with the line ends `line_end` holds it.  `renames` is
// read by the workers: it stays as it is until the pass returns.
template <class Read, class Write, class Lines = NoWholeLines>
void rename_program(Read&& read, const RenameMap& renames, LineEnd line_end,
                    Write&& write, const Batching& batching = {},
                    Lines&& lines = Lines{}) {
  share_out_records<std::string>(
      batching, read, lines,
      [&renames, line_end](const RecordBatch& batch, std::string& text) {
        rename_batch(batch, renames, line_end, text);
      },
      [&](const RecordBatch& batch, const std::string& text) {
        write(batch.end(), std::string_view(text));
      });
}

}  // namespace kv::short_names
