// Both passes of kv-short over the records in batches: the bytes of whole
// lines, cut into records in place, where the input gives them (a file
// read for itself), otherwise records copied one by one.  Pass 1 merges
// each batch's names into the program's, pass 2 writes each batch's
// renamed text.
//
// The passes take their records from `read` (bool(std::string_view&),
// false at the end, as TwoPassInput::read_record) and, once it can give
// them, whole lines from `lines` (as TwoPassInput), and tell the driver
// what they have done through callbacks, so that it keeps the screen and
// the failures while a test can run them on text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/record_batch.h"
#include "short/name_table.h"

namespace kv::short_names {

// How a pass cuts its records into batches; the driver takes the
// defaults, a test picks tiny batches.
struct Batching {
  static constexpr std::size_t kMostBytes = 128 * 1024;

  std::size_t most_records = RecordBatch::kMostRecords;
  std::size_t most_bytes = kMostBytes;
};

// Pass 1's work on one batch: what its records tell of the program's names.
ProgramNames names_of_batch(const RecordBatch& batch);

// Pass 2's work on one batch: its records renamed, those written (see
// is_written) put into `text` as the result file holds them, with the
// line ends `line_end`.  `text` is emptied first; its room is kept.
void rename_batch(const RecordBatch& batch, const RenameMap& renames,
                  LineEnd line_end, std::string& text);

// Reads every record with `read` into batches, and for each batch, in the
// order read, fills a Result with `work(batch, result)`, then hands both
// to `use`.  The one batch and result are filled again and again, which
// saves the page faults of fresh memory for each.
//
// Once `lines` reads whole lines (after the first record, which `read`
// always gives), the rest comes in its bytes as read, cut into records in
// the batch.
template <class Result, class Read, class Lines, class Work, class Use>
void in_batches(const Batching& batching, Read&& read, Lines& lines, Work work,
                Use&& use) {
  RecordBatch batch;
  Result result{};
  std::uint64_t done = 0;  // the records of the batches done
  const auto finish = [&](bool in_lines, bool ends_data) {
    if (in_lines) {
      batch.cut_lines(ends_data);
      lines.count_records(batch.size());
    }
    batch.place_at(done);
    done = batch.end();
    work(std::as_const(batch), result);
    use(std::as_const(batch), result);
    batch.reuse(0);
  };

  std::string_view record;
  while (!lines.reads_lines() && read(record)) {
    batch.add(record);
    if (batch.is_full(batching.most_records, batching.most_bytes))
      finish(false, false);
  }
  if (!batch.empty()) finish(false, false);
  if (lines.reads_lines()) {
    for (bool ends_data = false;
         lines.read_lines(batch, batching.most_bytes, ends_data);
         ends_data = false)
      finish(true, ends_data);
  }
}

// Pass 1: the names of every record that `read` or `lines` gives (see
// in_batches).  `counted(n)` is told, in order, that the first n
// records have been taken.
template <class Read, class Counted, class Lines = NoWholeLines>
ProgramNames scan_program(Read&& read, Counted&& counted,
                          const Batching& batching = {},
                          Lines&& lines = Lines{}) {
  ProgramNames found;
  in_batches<ProgramNames>(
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
// as the result file with the line ends `line_end` holds it.
template <class Read, class Write, class Lines = NoWholeLines>
void rename_program(Read&& read, const RenameMap& renames, LineEnd line_end,
                    Write&& write, const Batching& batching = {},
                    Lines&& lines = Lines{}) {
  in_batches<std::string>(
      batching, read, lines,
      [&renames, line_end](const RecordBatch& batch, std::string& text) {
        rename_batch(batch, renames, line_end, text);
      },
      [&](const RecordBatch& batch, const std::string& text) {
        write(batch.end(), std::string_view(text));
      });
}

}  // namespace kv::short_names
