#include "plain/passes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "common/basic_text.h"
#include "common/record_batch.h"
#include "common/text.h"
#include "plain/lower_case.h"
#include "plain/pass_batches.h"

namespace kv::plain {

PassOneFindings::PassOneFindings() = default;
PassOneFindings::~PassOneFindings() = default;
PassOneFindings::PassOneFindings(PassOneFindings&&) noexcept = default;
PassOneFindings& PassOneFindings::operator=(PassOneFindings&&) noexcept =
    default;

namespace {

PassResult failure(PassError error, std::string_view record = {}) {
  PassResult result;
  result.error = error;
  result.record = record;
  return result;
}

// The part of pass 1 that follows the file's order: it takes the batches'
// findings one after the other, shows their fields,
// checks what no batch can check alone (the first record processed, the
// numbers rising across batches) and joins their tables.
class PassOneInOrder {
 public:
  PassOneInOrder(PassIo& io, const Options& options, PassOneFindings& found)
      : io_(io), options_(options), found_(found) {}

  // The first error up to the end of the batch, if any.  `in_lines`: the
  // batch was read as whole lines.
  std::optional<PassResult> take(BatchScan scan, bool in_lines) {
    if (!processed_any_ && scan.has_processed) {
      if (scan.error_at_first_processed) return failure_of(scan);
      if (auto error = take_first_processed(scan)) return error;
    }
    if (scan.first_number && last_number_ &&
        *scan.first_number <= *last_number_) {
      io_.show_field(1, scan.shown[0]);
      return failure(PassError::kOutOfOrder, scan.first_numbered_record);
    }
    for (std::size_t i = 0; i < scan.shown.size(); ++i)
      io_.show_field(1, scan.shown[i]);
    if (scan.error != PassError::kNone) return failure_of(scan);
    join(std::move(scan), in_lines);
    return std::nullopt;
  }

  std::string lower_case_record() { return std::move(lower_case_record_); }

  // Once every batch is in: the open references of the batches that no
  // line of the program has, reported in order.
  std::vector<std::string> finish() {
    ReferencedLines& references = found_.references;
    references.sort_present();
    std::vector<std::string> reports;
    for (const OpenBatch& batch : open_)
      for (const OpenReference& reference : batch.references) {
        if (references.is_present(reference.line)) continue;
        references.add_undefined(reference.line);
        reports.push_back(undefined_report(reference, batch.line_before));
      }
    return reports;
  }

 private:
  static PassResult failure_of(const BatchScan& scan) {
    return failure(scan.error, scan.error_record);
  }

  // The file's first record processed: with /R the program starts with a
  // jump to it, and line 2 must be free for the shared RETURN.
  std::optional<PassResult> take_first_processed(const BatchScan& scan) {
    processed_any_ = true;
    found_.first_line = scan.first_field;
    if (!options_.rework_returns) return std::nullopt;
    // A first record without a number starts at line 2.
    const std::int32_t line =
        scan.first_field.empty() ? 2 : to_number(scan.first_field);
    if (line < 3) {
      if (!scan.first_field.empty()) io_.show_field(1, scan.shown[0]);
      return failure(PassError::kStartingLineNumber);
    }
    found_.references.add(line);
    return std::nullopt;
  }

  void join(BatchScan scan, bool in_lines) {
    found_.references.merge(scan.state.references);
    found_.tabs_seen |= scan.state.tabs_seen;
    if (lower_case_record_.empty())
      lower_case_record_ = std::move(scan.lower_case_record);
    found_.batches.push_back(
        BatchFacts{.records = scan.records,
                   .unnumbered = std::move(scan.state.unnumbered),
                   .in_lines = in_lines});
    if (!scan.open_references.empty())
      open_.push_back({std::move(scan.open_references), last_number_});
    if (scan.last_number) last_number_ = scan.last_number;
  }

  PassIo& io_;
  const Options& options_;
  PassOneFindings& found_;
  bool processed_any_ = false;
  std::optional<std::int32_t> last_number_;
  std::string lower_case_record_;
  // The open references of the batches joined, each batch's with the
  // highest number before it.
  struct OpenBatch {
    std::vector<OpenReference> references;
    std::optional<std::int32_t> line_before;
  };
  std::vector<OpenBatch> open_;
};

}  // namespace

PassResult pass_one(PassIo& io, const Options& options, PassOneFindings& found,
                    const BatchShape& shape) {
  // Line 2 will hold the shared RETURN that every jump goes to.
  if (options.rework_returns) {
    found.references.add(2);
    found.references.add_present(2);
  }
  PassOneInOrder in_order(io, options, found);
  RecordBatch batch;
  // A batch read, of records or of whole lines: scanned, then its findings
  // taken in the file's order.
  const auto scan = [&](bool in_lines, bool ends_data) {
    if (in_lines) {
      batch.cut_lines(ends_data);
      io.count_records(batch.size());
    }
    auto error = in_order.take(scan_batch(batch, options), in_lines);
    batch.reuse(0);
    return error;
  };
  // Records are checked for the mark of a program not saved as text until the
  // first one processed; the reader does that itself, and stops at once.
  // Behind it, the input comes in whole lines where it can.
  bool before_first_processed = true;
  const auto lines_now = [&] {
    return !before_first_processed && io.reads_lines();
  };
  std::string_view read;
  while (!lines_now() && io.read_record(read)) {
    if (before_first_processed) {
      switch (saved_form(read)) {
        case SavedForm::kText:
          break;
        case SavedForm::kTokenized:
          return failure(PassError::kBinarySource);
        case SavedForm::kProtected:
          return failure(PassError::kProtectedSource);
      }
      before_first_processed = !is_processed_record(read);
    }
    batch.add(read);
    if (!batch.is_full(shape.most_records, shape.most_bytes) && !lines_now())
      continue;
    if (auto error = scan(false, false)) return std::move(*error);
  }
  if (!batch.empty())
    if (auto error = scan(false, false)) return std::move(*error);
  if (lines_now()) {
    for (bool ends_data = false;
         io.read_lines(batch, shape.line_bytes, ends_data); ends_data = false)
      if (auto error = scan(true, ends_data)) return std::move(*error);
  }
  // A read error would pass for the end of the input and cut the output
  // short under a report of success.
  if (io.read_failed()) return failure(PassError::kCantRead);
  PassResult result;
  result.lower_case_record = in_order.lower_case_record();
  result.undefined = in_order.finish();
  return result;
}

PassResult pass_one(PassIo& io, const Options& options, ScanState& state,
                    std::string& first_line) {
  PassOneFindings found;
  PassResult result = pass_one(io, options, found);
  state.references = std::move(found.references);
  state.tabs_seen = found.tabs_seen;
  for (const BatchFacts& batch : found.batches)
    state.unnumbered.insert(state.unnumbered.end(), batch.unnumbered.begin(),
                            batch.unnumbered.end());
  first_line = std::move(found.first_line);
  return result;
}

namespace {

// Writes a batch's records in order, each field shown just before the
// record it belongs to is written, as pass 2 over one record after another
// would: a failed write leaves the screen as it was at that record.
bool write_in_order(PassIo& io, const BatchOutput& out, bool file_text) {
  const auto write_records = [&](std::size_t from, std::size_t to) {
    if (from == to) return true;
    if (file_text) return io.write_file_text(out.written(from, to));
    for (std::size_t i = from; i < to; ++i)
      if (!io.write(out.written(i, i + 1))) return false;
    return true;
  };
  std::size_t done = 0;
  for (std::size_t i = 0; i < out.shown.size(); ++i) {
    if (!write_records(done, out.shown_after[i])) return false;
    done = out.shown_after[i];
    io.show_field(2, out.shown[i]);
  }
  return write_records(done, out.ends.size());
}

// Pass 2 one record after the other, without batches.
class WrittenAtOnce : public PassTwoSink {
 public:
  explicit WrittenAtOnce(PassIo& io) : io_(io) {}
  bool write(std::string_view record) override { return io_.write(record); }
  void show(std::string_view field) override { io_.show_field(2, field); }

 private:
  PassIo& io_;
};

PassResult pass_two_alone(PassIo& io, const PassTwoTables& tables,
                          const std::vector<BatchFacts>& batches) {
  WrittenAtOnce sink(io);
  PassTwoState state;
  std::size_t batch = 0, in_batch = 0;
  std::string_view read;
  while (io.read_record(read)) {
    bool unnumbered = false;
    if (batch < batches.size()) {
      const BatchFacts& facts = batches[batch];
      unnumbered =
          in_batch < facts.unnumbered.size() && facts.unnumbered[in_batch];
      if (++in_batch == facts.records) {
        ++batch;
        in_batch = 0;
      }
    }
    if (!write_pass_two_record(read, unnumbered, tables, state, sink))
      return failure(PassError::kCantWrite);
  }
  if (io.read_failed()) return failure(PassError::kCantRead);
  return {};
}

// Pass 1's findings about its batches, found by the records they hold:
// a batch of pass 2 that holds other records than pass 1's batch of its
// place (the input changed between the passes) is written again with the
// findings of the records it holds.
class FactsOfRecords {
 public:
  explicit FactsOfRecords(const std::vector<BatchFacts>& batches)
      : batches_(batches) {
    starts_.reserve(batches.size() + 1);
    starts_.push_back(0);
    for (const BatchFacts& facts : batches)
      starts_.push_back(starts_.back() + facts.records);
  }

  // The findings of pass 1's batch `index`; none behind its last.
  const BatchFacts& of_batch(std::size_t index) const {
    return index < batches_.size() ? batches_[index] : none_;
  }
  // Whether the findings of pass 1's batch `index` are those of the
  // records of `batch`, the same records or fewer.
  bool fit(std::size_t index, const RecordBatch& batch) const {
    if (index >= batches_.size()) return batch.first() >= starts_.back();
    return batch.first() == starts_[index] &&
           batch.size() <= batches_[index].records;
  }
  // The findings of the records of `batch`, from as many of pass 1's
  // batches as hold them.
  BatchFacts of_records(const RecordBatch& batch) const {
    BatchFacts facts;
    facts.records = batch.size();
    std::size_t index = static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), batch.first()) -
        starts_.begin() - 1);
    for (std::uint64_t at = batch.first();
         at < batch.end() && index < batches_.size(); ++at) {
      while (index < batches_.size() && at >= starts_[index + 1]) ++index;
      if (index == batches_.size()) break;
      const std::vector<bool>& unnumbered = batches_[index].unnumbered;
      const std::uint64_t in_batch = at - starts_[index];
      facts.unnumbered.push_back(in_batch < unnumbered.size() &&
                                 unnumbered[in_batch]);
    }
    return facts;
  }
  // Whether pass 1 read its batch `index` as whole lines.
  bool in_lines(std::size_t index) const {
    return index < batches_.size() && batches_[index].in_lines;
  }

 private:
  const std::vector<BatchFacts>& batches_;
  const BatchFacts none_;
  std::vector<std::uint64_t> starts_;  // where each batch starts, and the end
};

// Pass 2 in batches cut where pass 1 cut them: the same records one by
// one, then whole lines of the same size where pass 1 read them so.  An
// unchanged file gives the same batches; a changed one may not, and a
// batch that holds other records than pass 1's batch of its place is
// written with the findings of the records it holds.
PassResult pass_two_in_batches(PassIo& io, const PassTwoTables& tables,
                               const std::vector<BatchFacts>& batches,
                               const BatchShape& shape) {
  const FactsOfRecords facts(batches);
  // The highest number looked at so far.
  std::optional<std::int32_t> last_line;
  std::uint64_t records_before = 0;
  std::size_t index = 0;  // the batch in hand, counted as pass 1 cut them
  RecordBatch batch;
  BatchOutput out;
  const auto write = [&](bool in_lines, bool ends_data) {
    if (in_lines) {
      batch.cut_lines(ends_data);
      io.count_records(batch.size());
    }
    batch.place_at(records_before);
    records_before = batch.end();
    write_batch(batch, tables,
                facts.fit(index, batch) ? facts.of_batch(index)
                                        : facts.of_records(batch),
                last_line, out);
    ++index;
    last_line = out.last_line;
    batch.reuse(0);
    return write_in_order(io, out, tables.file_text);
  };
  const auto is_full = [&] {
    return index < batches.size()
               ? batch.size() >= batches[index].records
               : batch.is_full(shape.most_records, shape.most_bytes);
  };
  const auto lines_now = [&] {
    return facts.in_lines(index) && io.reads_lines();
  };
  std::string_view read;
  while (!lines_now() && io.read_record(read)) {
    batch.add(read);
    if (!is_full()) continue;
    if (!write(false, false)) return failure(PassError::kCantWrite);
  }
  if (!batch.empty() && !write(false, false))
    return failure(PassError::kCantWrite);
  if (lines_now()) {
    for (bool ends_data = false;
         io.read_lines(batch, shape.line_bytes, ends_data); ends_data = false)
      if (!write(true, ends_data)) return failure(PassError::kCantWrite);
  }
  if (io.read_failed()) return failure(PassError::kCantRead);
  return {};
}

PassResult pass_two_over(PassIo& io, const Options& options,
                         const ReferencedLines& references,
                         const std::string& first_line, bool input_holds_tabs,
                         const std::vector<BatchFacts>& batches,
                         const BatchShape& shape) {
  if (options.rework_returns) {
    if (!io.write("  GOTO " + first_line + "\n") || !io.write("2 RETURN\n"))
      return failure(PassError::kCantWrite);
  }
  const std::set<std::int32_t> thresholds = references.all_thresholds();
  const bool file_text = io.takes_file_text();
  const PassTwoTables tables{
      .options = options,
      .references = references,
      .thresholds = {thresholds.begin(), thresholds.end()},
      .input_holds_tabs = input_holds_tabs,
      .file_text = file_text,
      .line_end = file_text ? io.line_end() : LineEnd::kCrLf,
  };
  // Without /C and /R most records are written as read, which costs less
  // one by one than copying them into batches and their output back (a
  // million lines: 45 ms against 60 to 85 in batches).  The bytes of whole
  // lines are read into their batches without a copy, and stay in them.
  const bool read_in_lines =
      std::any_of(batches.begin(), batches.end(),
                  [](const BatchFacts& facts) { return facts.in_lines; });
  if (writes_unnumbered_as_read(options) && !read_in_lines)
    return pass_two_alone(io, tables, batches);
  return pass_two_in_batches(io, tables, batches, shape);
}

// Pass 1's findings about records without a number, cut into batches of
// the size that pass 2 gives.
std::vector<BatchFacts> facts_of(const std::vector<bool>& unnumbered,
                                 std::size_t most_records) {
  std::vector<BatchFacts> batches;
  for (std::size_t at = 0; at < unnumbered.size(); at += most_records) {
    const std::size_t end = std::min(unnumbered.size(), at + most_records);
    batches.push_back(BatchFacts{
        .records = end - at,
        .unnumbered = {unnumbered.begin() + static_cast<std::ptrdiff_t>(at),
                       unnumbered.begin() + static_cast<std::ptrdiff_t>(end)}});
  }
  return batches;
}

}  // namespace

PassResult pass_two(PassIo& io, const Options& options,
                    const PassOneFindings& found, const BatchShape& shape) {
  return pass_two_over(io, options, found.references, found.first_line,
                       found.tabs_seen, found.batches, shape);
}

PassResult pass_two(PassIo& io, const Options& options,
                    const ReferencedLines& references,
                    const std::string& first_line, bool input_holds_tabs,
                    const std::vector<bool>& unnumbered) {
  const BatchShape shape;
  return pass_two_over(io, options, references, first_line, input_holds_tabs,
                       facts_of(unnumbered, shape.most_records), shape);
}

PassResult check_lower_case_references(PassIo& io,
                                       const PassOneFindings& found) {
  if (!io.reopen_input()) return failure(PassError::kCantReopen);
  LowerCaseReferences lower_case;
  std::string_view read;
  while (io.read_record(read)) lower_case.take(read);
  if (io.read_failed()) return failure(PassError::kCantRead);
  if (const auto lost = lower_case.first_lost(found.references))
    return failure(PassError::kLowerCaseLineLost, std::to_string(*lost));
  return {};
}

PassResult run_passes(PassIo& io, const Options& options,
                      const BatchShape& shape) {
  PassOneFindings found;
  PassResult first = pass_one(io, options, found, shape);
  if (first.error != PassError::kNone) return first;
  // A program that needs /L and does not get it would lose the numbers that
  // its jumps in lower case need, and no longer run: refused, where a jump
  // to a line that keeps its number anyway does no harm (the warning says
  // so at the end).
  if (!first.lower_case_record.empty()) {
    PassResult checked = check_lower_case_references(io, found);
    if (checked.error != PassError::kNone) return checked;
  }
  io.end_pass_one();
  if (!io.reopen_input()) return failure(PassError::kCantReopen);
  PassResult second = pass_two(io, options, found, shape);
  second.lower_case_record = std::move(first.lower_case_record);
  second.undefined = std::move(first.undefined);
  return second;
}

}  // namespace kv::plain
