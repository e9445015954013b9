// The record work of both passes, one batch of records at a time, each
// batch on its own.  Everything that must follow the file's order (the
// first error, the screen, the checks across batches, the writing) is
// left to the passes of passes.h, which take the batches' results in
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/record_batch.h"
#include "plain/options.h"
#include "plain/passes.h"
#include "plain/scan.h"

namespace kv::plain {

// Whether pass 1 processes the record: it is neither left out (it carries
// nothing) nor a line number alone.  Until the first such record, pass 1
// checks each record for the mark of a tokenized program.
bool is_processed_record(std::string_view read);

// A reference of a record's code to a number that no line of its batch
// has: a line of another batch, or a jump to a missing line, which pass 1
// reports once it knows every line.
struct OpenReference {
  std::int32_t line = 0;  // as kv-plain reads it (LineNumberText::converted)
  std::string written;    // as a report shows it (reported_number)
  // The number of its record, or for a record without one the number of
  // the last record before it in the batch that has one.
  std::optional<std::int32_t> in_line;
  std::optional<std::int32_t> after_line;
};

// The report of an open reference to a missing line, in the words of
// kv-renum: "Undefined line 22 in 20", or for a record without a number
// "Undefined line 22 in a line without a number after 20" (the number of
// the last line before it; `line_before` when its batch holds none before
// it).
std::string undefined_report(const OpenReference& reference,
                             std::optional<std::int32_t> line_before);

// What pass 1 finds in one batch of records, scanned on its own: the
// batch's part of the pass's tables, and what the reading thread needs to
// check across batches, in the file's order.
struct BatchScan {
  std::size_t records = 0;
  // Its references and thresholds, whether it held a tab, and for each of
  // its records whether pass 2 may write it as read (ScanState::unnumbered).
  ScanState state;
  // Without /L: its first record that holds a keyword in lower case.
  std::string lower_case_record;
  // The line-number fields that pass 1 shows, in order, up to the error.
  RecordBatch shown;

  // Its first processed record (neither left out nor a number alone),
  // which is the file's first when no batch before held one: the line
  // that /R jumps to at the start.
  bool has_processed = false;
  std::string first_field;  // that record's line-number field, if any

  // The numbers of its first and last numbered records, and the first of
  // them as read, for a number not above the one of the batch before.
  std::optional<std::int32_t> first_number;
  std::optional<std::int32_t> last_number;
  std::string first_numbered_record;

  // The references of its records' code to numbers that none of its lines
  // has, in order: numbers in string literals and comments, which the scan
  // reads too, are none.
  std::vector<OpenReference> open_references;

  // The first error inside the batch; the scan ends at it.
  PassError error = PassError::kNone;
  std::string error_record;
  bool error_at_first_processed = false;
};

// Pass 1 over one batch of records, as though it stood alone.
BatchScan scan_batch(const RecordBatch& batch, const Options& options);

// What pass 2 needs of pass 1's findings about one batch of records; pass
// 2 cuts its batches where pass 1 did.
struct BatchFacts {
  std::size_t records = 0;
  // For each record: pass 1 found it to have text and no number
  // (ScanState::unnumbered).  Empty: every record is looked at.
  std::vector<bool> unnumbered;
  // Pass 1 read it as the bytes of whole lines (PassIo::read_lines), as
  // every batch behind it: pass 2 reads them so too, where it can.
  bool in_lines = false;
};

// The tables that every batch of pass 2 reads, complete before the first.
struct PassTwoTables {
  const Options& options;
  const ReferencedLines& references;
  // The thresholds of the ERL comparisons and DELETE ranges and the
  // numbers that name no line (ReferencedLines::all_thresholds), lowest
  // first.
  std::vector<std::int32_t> thresholds;
  // Pass 1 saw a tab: each record is searched for one.
  bool input_holds_tabs = true;
  // The records of the output in the file's form (PassIo::takes_file_text),
  // with these line ends.
  bool file_text = false;
  LineEnd line_end = LineEnd::kCrLf;
};

// Whether `line` is the first line past some threshold (lowest first): one
// above the highest line before it (`before`) and at or below `line`.
// Taken in the file's order, each threshold makes exactly one line the
// first past it, which keeps its number.
bool first_line_past(const std::vector<std::int32_t>& thresholds,
                     std::optional<std::int32_t> before, std::int32_t line);

// Whether pass 2 writes the records that pass 1 found to have text and no
// number as they were read: when no option rewrites a record's text.
// They are most records of most programs, and the work on the others is
// then little: pass 2 runs without batches, which would cost more in
// copying than they spare.
bool writes_unnumbered_as_read(const Options& options);

// Where pass 2 puts what it makes of a record: the records it writes (each
// as PassIo::write takes it) and the fields it shows, in order.
class PassTwoSink {
 public:
  virtual ~PassTwoSink() = default;
  // False when the write failed.
  virtual bool write(std::string_view record) = 0;
  virtual void show(std::string_view field) = 0;
};

// What pass 2 carries from record to record: the highest line number
// looked at so far, and room for the records it rewrites.
struct PassTwoState {
  std::optional<std::int32_t> last_line;
  std::string copy;
  std::string rewritten;
};

// Pass 2 over one record; `unnumbered`: pass 1 found it to have text and
// no number.  False when a write failed.
bool write_pass_two_record(std::string_view read, bool unnumbered,
                           const PassTwoTables& tables, PassTwoState& state,
                           PassTwoSink& out);

// What pass 2 writes for one batch: its records back to back, each as
// PassIo::write takes it or in the file's form, and the fields it shows,
// each with the number of records written before it.
struct BatchOutput {
  std::string text;
  std::vector<std::size_t> ends;  // where each record written ends in text
  RecordBatch shown;
  std::vector<std::size_t> shown_after;  // records written before each field
  // The highest number looked at up to its end.
  std::optional<std::int32_t> last_line;

  std::string_view written(std::size_t from, std::size_t to) const;
};

// Pass 2 over one batch of records, into `out` (what it held goes, its
// room stays).  `line_before`: the highest number looked at before it,
// which decides whether its first numbered line is the first past a
// threshold.
void write_batch(const RecordBatch& batch, const PassTwoTables& tables,
                 const BatchFacts& facts,
                 std::optional<std::int32_t> line_before, BatchOutput& out);

}  // namespace kv::plain
