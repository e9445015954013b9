// The two main passes of the un-numberer: pass 1 collects the referenced
// line numbers, pass 2 writes each record, keeping only those numbers and
// applying the rewrite options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/record_batch.h"
#include "plain/options.h"
#include "plain/scan.h"

namespace kv::plain {

// Where the passes get their records and put their output.  The driver
// connects it to the files and the status screen; tests to memory.
class PassIo {
 public:
  virtual ~PassIo() = default;
  // The next record of the input, valid until the next read; false at its
  // end.
  virtual bool read_record(std::string_view& record) = 0;
  // Whether the input ended at a read error rather than at its end.
  virtual bool read_failed() const = 0;
  // Closes the input at the end of pass 1 and opens it again for pass 2.
  virtual bool reopen_input() = 0;
  // Writes one record to the output (its line feed, if it has one, is its
  // last byte); false when the write failed.
  virtual bool write(std::string_view record) = 0;
  // Whether the output takes the text of many records at once, in the
  // file's form (append_file_record, with the line ends of `line_end`),
  // which pass 2 then makes for each batch.  Otherwise pass 2 writes each
  // record through `write`.
  virtual bool takes_file_text() const { return false; }
  // The line ends of the file's form, asked for once pass 1 has read the
  // input.
  virtual LineEnd line_end() { return LineEnd::kCrLf; }
  // Writes records in the file's form, as the `write` of each would.
  virtual bool write_file_text(std::string_view text) {
    static_cast<void>(text);
    return false;
  }
  // Whether the rest of the input can come as the bytes of whole lines
  // (read_lines), which the passes cut into records in place, sparing the
  // copy of each record into a batch: a file read for itself, once its
  // first record has been read.  Otherwise every record comes through
  // read_record.
  virtual bool reads_lines() const { return false; }
  // Puts the bytes of whole lines into `batch`, `least` bytes and more, as
  // TwoPassInput::read_lines does; false once the input has ended.
  virtual bool read_lines(RecordBatch& batch, std::size_t least,
                          bool& ends_data) {
    static_cast<void>(batch);
    static_cast<void>(least);
    static_cast<void>(ends_data);
    return false;
  }
  // The records cut from a batch of lines, told in order.
  virtual void count_records(std::uint64_t records) {
    static_cast<void>(records);
  }
  // Progress: the line-number field of the record in hand (pass 1 or 2).
  virtual void show_field(int pass, std::string_view field) = 0;
  // Called once, when pass 1 has read its last record.
  virtual void end_pass_one() = 0;
};

enum class PassError {
  kNone,
  kBinarySource,        // a tokenized program, not text
  kProtectedSource,     // a protected (enciphered) program
  kInvalidLineNumber,   // a line number of more than five digits
  kOutOfOrder,          // a line number not above the one before it
  kStartingLineNumber,  // /R with a first line numbered below 3
  kCantReopen,          // the input could not be opened for pass 2
  kCantRead,            // the input ended at a read error
  kCantWrite,           // a write to the output failed
  // Without /L: a line that a keyword in lower case refers to would lose
  // its number (LowerCaseReferences::first_lost).
  kLowerCaseLineLost,
};

struct PassResult {
  PassError error = PassError::kNone;
  // The record in error: kInvalidLineNumber, kOutOfOrder; the number of the
  // line that would lose it: kLowerCaseLineLost.
  std::string record;
  // Without /L: the first record of pass 1 that holds a reference keyword
  // in lower case (has_lower_case_keyword), which the scan did not see.
  std::string lower_case_record;
  // Each reference of the program's code to a line that does not exist,
  // as pass 1 reports it ("Undefined line 22 in 20"), in order.
  std::vector<std::string> undefined;
};

// How the passes cut their records into batches: at most so many records
// or bytes, or where the input reads whole lines, so many bytes of them and
// up to a read more.  Each batch is scanned or written as a whole; cut any
// way, the batches give what one record after another gives.
struct BatchShape {
  // Batches of records of RecordBatch's size.
  std::size_t most_records = RecordBatch::kMostRecords;
  std::size_t most_bytes = RecordBatch::kMostBytes;
  // Batches of whole lines of 128 KiB.
  std::size_t line_bytes = 128 * 1024;
};

struct BatchFacts;  // pass_batches.h

// What pass 1 finds, for pass 2.
struct PassOneFindings {
  ReferencedLines references;
  // Whether a record held a tab, in a string literal or not.
  bool tabs_seen = false;
  // The line-number field of the first record processed.
  std::string first_line;
  // Where pass 1 cut its batches, and what pass 2 needs of each.
  std::vector<BatchFacts> batches;

  PassOneFindings();
  ~PassOneFindings();
  PassOneFindings(PassOneFindings&&) noexcept;
  PassOneFindings& operator=(PassOneFindings&&) noexcept;
};

// Pass 1 over the records of `io`, filling `found`; the result's
// lower_case_record and undefined are set when it succeeds.  Once every
// record is in, the references of code to lines that none has are
// reported, and their numbers made thresholds (ReferencedLines::
// add_undefined).
PassResult pass_one(PassIo& io, const Options& options, PassOneFindings& found,
                    const BatchShape& shape = {});

// Pass 1 over the records of `io`, filling `state`; `first_line` receives
// the line-number field of the first record it processes.
PassResult pass_one(PassIo& io, const Options& options, ScanState& state,
                    std::string& first_line);

// Pass 2: reads the records again and writes the output, cutting its
// batches where pass 1 did.  Without `found.tabs_seen` (pass 1 found no
// tab in any record) it spares each record the search for one: 3% of a
// run over a million lines.
PassResult pass_two(PassIo& io, const Options& options,
                    const PassOneFindings& found, const BatchShape& shape = {});

// Pass 2 with pass 1's findings given one by one: `unnumbered` is pass 1's
// ScanState::unnumbered, for the records that pass 2 writes as read;
// empty, every record is looked at.
PassResult pass_two(PassIo& io, const Options& options,
                    const ReferencedLines& references,
                    const std::string& first_line,
                    bool input_holds_tabs = true,
                    const std::vector<bool>& unnumbered = {});

// Without /L, once pass 1 has found a keyword in lower case in code: the
// input read once more, to find a line that such a keyword refers to and
// that would lose its number (kLowerCaseLineLost), before anything is
// written.
PassResult check_lower_case_references(PassIo& io,
                                       const PassOneFindings& found);

// Both passes, with the reopening of the input between them, and the check
// of the keywords in lower case before pass 2 where pass 1 found one.
PassResult run_passes(PassIo& io, const Options& options,
                      const BatchShape& shape = {});

}  // namespace kv::plain
