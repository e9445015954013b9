// kv-plain's passes over any text with any options, from records in memory
// and from a file in whole lines.  The first byte chooses the options and
// how the passes cut their records into batches, the rest is the program.
// The promises: a refused run writes nothing; batches and whole lines
// write and report what record by record does; every record that holds
// more than blanks is written, with its statement text as it was (tabs
// outside strings made blanks, RETURN made GOTO 2 with /R, the comment cut
// with /C); the trim pass of /T never makes more records than it takes;
// and the result file ends with the end marker.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"
#include "plain/file_input_io.h"
#include "plain/options.h"
#include "plain/pass_batches.h"
#include "plain/passes.h"
#include "plain/trim_rules.h"

namespace {

using namespace kv;
using namespace kv::plain;
using kv::fuzz::expect;

// The options of one bit each; /T only where the option parse lets it be.
Options options_of(std::uint8_t bits) {
  Options options;
  options.lowercase_scan = bits & 1;
  options.indent_lines = bits & 2;
  options.remove_comments = bits & 4;
  options.rework_returns = bits & 8;
  options.trim_pass =
      (bits & 16) && options.remove_comments && !options.indent_lines;
  return options;
}

// Batches of one record each.  Pass 2 then writes what it makes of a
// record when it has read it, before it reads the next; so too when it
// runs without batches (writes_unnumbered_as_read).
const BatchShape kRecordByRecord{.most_records = 1, .most_bytes = 1};

// The records in memory, and what pass 2 writes for each record it reads,
// when the passes take them kRecordByRecord.
class RecordingIo : public PassIo {
 public:
  explicit RecordingIo(const std::vector<std::string>& records)
      : records_(records) {}

  bool read_record(std::string_view& record) override {
    if (next_ >= records_.size()) return false;
    record = records_[next_++];
    if (pass_ == 2) written_.resize(next_);
    return true;
  }
  bool read_failed() const override { return false; }
  // Opened again after pass 1 has read every record: for the check of the
  // keywords in lower case, which reads every record too, and then for
  // pass 2, once pass 1 has ended.
  bool reopen_input() override {
    expect(pass_ == 1 && next_ == records_.size(),
           "pass 1 reads every record, then the input is opened again");
    if (pass_one_ended_) pass_ = 2;
    next_ = 0;
    ++reopened_;
    return true;
  }
  bool write(std::string_view record) override {
    expect(pass_ == 2, "only pass 2 writes", record);
    expect(!fuzz::has_inner_line_feed(record),
           "a record written holds a line feed only at its end", record);
    (written_.empty() ? header_ : written_.back()).emplace_back(record);
    output_ += record;
    return true;
  }
  void show_field(int, std::string_view) override {}
  void end_pass_one() override {
    expect(!pass_one_ended_, "pass 1 ends once");
    pass_one_ended_ = true;
  }

  // The records written before pass 2 read any.
  const std::vector<std::string>& header() const { return header_; }
  // For each record pass 2 read, what it wrote for it.
  const std::vector<std::vector<std::string>>& written() const {
    return written_;
  }
  const std::string& output() const { return output_; }
  bool wrote_anything() const { return !output_.empty(); }
  int times_reopened() const { return reopened_; }

 private:
  const std::vector<std::string>& records_;
  std::size_t next_ = 0;
  int pass_ = 1;
  bool pass_one_ended_ = false;
  int reopened_ = 0;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> written_;
  std::string output_;
};

// A record that carries nothing: blanks and tabs at most, behind the
// carriage returns that end empty lines of their own.
bool carries_nothing(std::string_view record) {
  record = without_leading_carriage_returns(record);
  if (record.starts_with('\0')) return false;
  for (const char c : record)
    if (c != ' ' && c != '\t' && c != '\n') return false;
  return true;
}

// The statement text of a record as read or written: what stands behind its
// line number and the blanks around it, without the line end.
std::string_view statement_text(std::string_view record) {
  std::size_t at = 0;
  while (at < record.size() &&
         (record[at] == ' ' || record[at] == '\t' || is_digit(record[at])))
    ++at;
  record.remove_prefix(at);
  if (record.ends_with('\n')) record.remove_suffix(1);
  return record;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Whether the letters are the same but for tabs made blanks.
bool same_or_blanked(char in, char out) {
  return in == out || (in == '\t' && out == ' ');
}

// Where a RETURN made GOTO 2 by /R starts, when one covers `at`.
std::optional<std::size_t> reworked_return(std::string_view in,
                                           std::string_view out,
                                           std::size_t at) {
  for (std::size_t start = at >= 5 ? at - 5 : 0; start <= at; ++start)
    if (same_letters(in.substr(start, 6), "RETURN") &&
        same_letters(out.substr(start, 6), "GOTO 2"))
      return start;
  return std::nullopt;
}

// Whether `out` is the statement text `in` as written: the same, but for
// tabs made blanks, with /R a RETURN made GOTO 2, and with /C cut short.
bool keeps_statement_text(std::string_view in, std::string_view out,
                          const Options& options) {
  std::size_t i = 0;
  while (i < out.size()) {
    if (i >= in.size()) return false;
    if (same_or_blanked(in[i], out[i])) {
      ++i;
      continue;
    }
    const auto start =
        options.rework_returns ? reworked_return(in, out, i) : std::nullopt;
    if (!start) return false;
    i = *start + 6;
  }
  return options.remove_comments || i == in.size();
}

void expect_record_kept(const std::string& in,
                        const std::vector<std::string>& out,
                        const Options& options) {
  if (carries_nothing(in)) {
    expect(out.empty(), "a record that carries nothing is not written", in);
    return;
  }
  if (options.remove_comments) {
    expect(out.size() <= 1, "a record is written at most once", in);
  } else {
    expect(out.size() == 1, "every record that carries text is written once",
           in);
  }
  if (out.empty()) return;
  expect(
      keeps_statement_text(statement_text(without_leading_carriage_returns(in)),
                           statement_text(out[0]), options),
      "a record keeps its statement text", in + "became\n" + out[0]);
}

void expect_trim_pass(const std::vector<std::string>& written) {
  const std::vector<std::string> trimmed = trim_records(written);
  expect(trimmed.size() <= written.size(),
         "the trim pass makes no records of its own", fuzz::joined(written));
  for (const std::string& record : trimmed)
    expect(!fuzz::has_inner_line_feed(record),
           "a trimmed record holds a line feed only at its end", record);
  fuzz::expect_result_file(trimmed);
}

// Batches of 1, 2, 3 or 7 records, or as large as the driver's.
BatchShape shape_of(std::uint8_t bits) {
  static constexpr std::size_t kRecords[] = {1, 2, 3, 7};
  BatchShape shape;
  if ((bits & 128) == 0) shape.most_records = kRecords[(bits >> 5) & 3];
  return shape;
}

// Other batches give what record by record gives.
void expect_batches_as_record_by_record(const std::vector<std::string>& records,
                                        const Options& options,
                                        const BatchShape& shape,
                                        const PassResult& expected,
                                        const RecordingIo& record_by_record) {
  RecordingIo io(records);
  const PassResult result = run_passes(io, options, shape);
  const std::string shown = fuzz::joined(records);
  expect(result.error == expected.error && result.record == expected.record,
         "batches meet the first error in the file's order", shown);
  expect(result.lower_case_record == expected.lower_case_record,
         "batches find the first lower-case keyword", shown);
  expect(result.undefined == expected.undefined,
         "batches report the jumps to missing lines that record by record "
         "reports",
         shown);
  expect(io.output() == record_by_record.output(),
         "batches write what record by record writes", shown);
}

// The passes over the input as a file, read as the driver reads it: after
// the first record processed, the bytes of whole lines that the batches
// cut, in batches of 1 to 8 bytes and more, the file read 1, 3, 64 or
// 64 Ki bytes at a time; the input's size chooses which.  A long input
// takes reads of 64 bytes or more and batches of 64 to 512 bytes, which
// spares it a read for every few bytes and a batch for every line.  They
// give what record by record gives.
void expect_whole_lines_as_record_by_record(std::string_view bytes,
                                            const Options& options,
                                            BatchShape shape,
                                            const PassResult& expected,
                                            const RecordingIo& record_by_record) {
  static constexpr std::size_t kBlocks[] = {1, 3, 64, 65536};
  const bool long_input = bytes.size() >= 256;
  const std::size_t block = kBlocks[bytes.size() / 8 % 2 + (long_input ? 2 : 0)];
  shape.line_bytes = (bytes.size() % 8 + 1) * (long_input ? 64 : 1);
  FileInputIo io(fuzz::input_path(bytes), block, false);
  expect(io.opened(), "the input file opens");
  const PassResult result = run_passes(io, options, shape);
  const std::string shown(bytes);
  expect(result.error == expected.error && result.record == expected.record,
         "whole lines meet the first error in the file's order", shown);
  expect(result.lower_case_record == expected.lower_case_record,
         "whole lines find the first lower-case keyword", shown);
  expect(result.undefined == expected.undefined,
         "whole lines report the jumps to missing lines that record by "
         "record reports",
         shown);
  expect(io.output == record_by_record.output(),
         "whole lines write what record by record writes", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const Options options = options_of(data[0]);
  const std::string_view bytes = fuzz::text_of(data + 1, size - 1);
  const std::vector<std::string> records = fuzz::records_of(bytes);
  RecordingIo io(records);
  const PassResult result = run_passes(io, options, kRecordByRecord);
  expect_batches_as_record_by_record(records, options, shape_of(data[0]),
                                     result, io);
  expect_whole_lines_as_record_by_record(bytes, options, shape_of(data[0]),
                                         result, io);
  if (result.error != PassError::kNone) {
    expect(!io.wrote_anything(), "a refused run writes nothing", io.output());
    expect(result.error != PassError::kCantRead &&
               result.error != PassError::kCantWrite &&
               result.error != PassError::kCantReopen,
           "a run in memory meets no file error");
    return 0;
  }
  expect(io.written().size() == records.size(), "pass 2 reads every record");
  expect(io.times_reopened() == (result.lower_case_record.empty() ? 1 : 2),
         "the input is read once more before pass 2 only to check the "
         "keywords in lower case that pass 1 found",
         fuzz::joined(records));
  expect(io.header().size() == (options.rework_returns ? 2u : 0u),
         "only /R writes records of its own: the jump and the RETURN");
  for (std::size_t r = 0; r < records.size(); ++r)
    expect_record_kept(records[r], io.written()[r], options);
  const std::vector<std::string> written = fuzz::split_records(io.output());
  if (options.trim_pass) {
    expect_trim_pass(written);
  } else {
    fuzz::expect_result_file(written);
  }
  return 0;
}
