#include "plain/pass_batches.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "common/basic_text.h"
#include "common/code_references.h"
#include "common/files.h"
#include "common/line_references.h"
#include "common/text.h"
#include "plain/comment.h"
#include "plain/lower_case.h"
#include "plain/rewrite.h"

namespace kv::plain {

namespace {

// A line number may have up to five digits.
constexpr std::size_t kLongestField = 5;

// A record that pass 2 leaves out: one that carries nothing.  A record that
// begins with a NUL is written as it stands, and pass 1 reads it too; the
// interpreter passes over it.
bool is_left_out(std::string_view record) {
  return is_empty_record(record) && !record.starts_with('\0');
}

// A record as both passes read it: the carriage returns at its start go
// (each ends an empty line of its own), and tabs separate keywords and
// numbers as blanks do; in a string literal a tab is printed, and stays.
// `copy` holds the record when a tab had to go.
std::string_view as_read(std::string_view record, std::string& copy) {
  return tabs_outside_strings_replaced(without_leading_carriage_returns(record),
                                       copy);
}

// The same for a record of an input that holds no tab at all.
std::string_view as_read_without_tabs(std::string_view record) {
  return without_leading_carriage_returns(record);
}

// The text that pass 1 scans for references, from `from` on; none when
// the record's first statement is a comment, which is no reference by the
// rule that comment removal follows too.  `upper` receives the record in
// capitals with /L.
std::optional<std::string_view> scanned_text(std::string_view record,
                                             std::size_t text,
                                             const Options& options,
                                             std::string& upper,
                                             std::size_t& from) {
  from = 0;
  const std::size_t first = skip_blanks(record, text);
  if (first == record.size()) return record;
  if (options.lowercase_scan) {
    upper.assign(record);
    upper_case(upper);
    record = upper;
  }
  if (record.substr(first).starts_with("DATA ")) {
    // The items of DATA are no statements, but a statement may follow the
    // DATA statement on the same line.
    from = data_items_end(record, first);
    if (from == record.size()) return std::nullopt;
  } else if (first_statement_is_comment(record, first)) {
    return std::nullopt;
  }
  return record;
}

// Pass 1's scan of a record as read (`read`) and as both passes take it
// (`record`), whose line-number field ends at `text`.  Without /L it also
// keeps the first record that holds a keyword in lower case.
void scan_record(std::string_view read, std::string_view record,
                 std::size_t text, const Options& options, ScanState& state,
                 std::string& upper, std::string& lower_case_record) {
  std::size_t from = 0;
  const auto scanned = scanned_text(record, text, options, upper, from);
  if (options.lowercase_scan || !lower_case_record.empty()) {
    if (scanned) scan_keywords(*scanned, from, state);
    return;
  }
  bool lower_case = false;
  if (record.data() == read.data() && record.size() == read.size()) {
    // A record taken as it was read needs but one walk for both kinds of
    // keywords: the scan reads all of its code, and a record it does not
    // read (a comment first, or DATA to its end) holds no code.  Most
    // records are such, and the run takes a seventh less time than with a
    // walk of each.
    lower_case = scanned &&
                 scan_keywords_seeing_lower_case(*scanned, from, state) &&
                 has_lower_case_keyword_in_code(record);
  } else {
    if (scanned) scan_keywords(*scanned, from, state);
    lower_case = has_lower_case_keyword(read);
  }
  if (lower_case) lower_case_record.assign(read);
}

// The numbered records of a batch that pass 1 scanned: where each stands
// among the batch's records, and its number.
struct NumberedRecord {
  std::uint32_t record;
  std::int32_t line;
};

// Reads the code of each record that holds a number that no line of the
// batch has (`open`, lowest first), as the scan found them (its sites),
// for the references that its code makes to those numbers.  The scan also
// reads strings and comments; most records hold no such number, and only
// those that do are read again.  `lower_case_counts`: /L, under which a
// keyword in lower case is one.
void read_open_references(const RecordBatch& batch, const ScanState& state,
                          const std::vector<std::int32_t>& open,
                          const std::vector<NumberedRecord>& numbered,
                          bool lower_case_counts,
                          std::vector<OpenReference>& references) {
  // Most sites name a line of the batch, and the batch has few open
  // numbers: a table of bits by the low bits of the open numbers tells
  // nearly every other site at once, where a search among the open
  // numbers at every site took kv-plain a hundredth of its run.
  constexpr unsigned kFilterBits = 1024;
  std::array<std::uint64_t, kFilterBits / 64> filter{};
  const auto filter_bit = [](std::int32_t line) {
    return static_cast<std::uint32_t>(line) % kFilterBits;
  };
  for (const std::int32_t line : open)
    filter[filter_bit(line) / 64] |= std::uint64_t{1}
                                     << (filter_bit(line) % 64);
  std::string copy;
  std::uint32_t last = static_cast<std::uint32_t>(-1);
  for (const ScanState::Site& site : state.sites) {
    const std::uint32_t bit = filter_bit(site.line);
    // The sites of a record stand together, as the scan read them.
    if (((filter[bit / 64] >> (bit % 64)) & 1) == 0 || site.record == last ||
        !std::binary_search(open.begin(), open.end(), site.line))
      continue;
    last = site.record;
    const std::string_view record = as_read(batch[site.record], copy);
    const LineNumberField field = line_number_field(record);
    OpenReference found;
    if (!field.empty()) {
      found.in_line = to_number(record.substr(field.begin, field.size()));
    } else {
      const auto after =
          std::lower_bound(numbered.begin(), numbered.end(), site.record,
                           [](const NumberedRecord& n, std::uint32_t at) {
                             return n.record < at;
                           });
      if (after != numbered.begin()) found.after_line = std::prev(after)->line;
    }
    for (const LineReference& reference : find_references(record, field.end)) {
      // RESUME 0 names no line, nor does a number that ERL is compared
      // with to tell the lines before it from those behind it, nor one of
      // a comparison that cannot be read for sure.  What LIST, LLIST and
      // EDIT show is no line the program needs, and without /L a keyword
      // in lower case is none.  The scan counts neither (scan_record), so
      // a record that holds an open reference besides reports neither.
      if (reference.zero_names_no_line || reference.unclear ||
          reference.boundary != ErlBoundary::kNone ||
          (reference.keyword != nullptr &&
           reference.keyword->lines == LinesOf::kListing) ||
          (!lower_case_counts && !reference.keyword_in_capitals))
        continue;
      found.line = read_line_number(record, reference.start).converted;
      if (!std::binary_search(open.begin(), open.end(), found.line)) continue;
      found.written = reported_number(
          record.substr(reference.start, reference.end - reference.start));
      references.push_back(found);
    }
  }
}

// Ends the batch's scan at its first error.
void stop_at(BatchScan& scan, PassError error, std::string_view record,
             bool at_first_processed) {
  scan.error = error;
  scan.error_record = record;
  scan.error_at_first_processed = at_first_processed;
}

}  // namespace

bool is_processed_record(std::string_view read) {
  std::string copy;
  const std::string_view record = as_read(read, copy);
  return !is_left_out(record) &&
         !is_number_alone(record, line_number_field(record));
}

std::string undefined_report(const OpenReference& reference,
                             std::optional<std::int32_t> line_before) {
  if (reference.in_line)
    return undefined_line_report(reference.written, *reference.in_line);
  const std::optional<std::int32_t> after =
      reference.after_line ? reference.after_line : line_before;
  if (!after)
    return format("Undefined line %s in a line without a number",
                  reference.written.c_str());
  return format("Undefined line %s in a line without a number after %d",
                reference.written.c_str(), *after);
}

BatchScan scan_batch(const RecordBatch& batch, const Options& options) {
  BatchScan scan;
  scan.records = batch.size();
  ScanState& state = scan.state;
  state.unnumbered.reserve(batch.size());
  state.sites.reserve(batch.size());
  std::vector<NumberedRecord> numbered;
  std::string copy, upper;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const std::string_view read = batch[i];
    const std::string_view record = as_read(read, copy);
    state.tabs_seen |= record.data() == copy.data();
    if (is_left_out(record)) {
      state.unnumbered.push_back(false);
      continue;
    }
    const LineNumberField field = line_number_field(record);
    state.unnumbered.push_back(field.empty());
    // A number alone deletes a line; it has no text to scan.  Its number
    // stays in the output, where no line numbered again can take it.
    if (is_number_alone(record, field)) {
      state.references.add_present(
          to_number(record.substr(field.begin, field.size())));
      continue;
    }

    const bool first_processed = !scan.has_processed;
    scan.has_processed = true;
    const std::string_view digits = record.substr(field.begin, field.size());
    if (first_processed) scan.first_field = digits;
    if (!field.empty()) {
      if (digits.size() > kLongestField) {
        stop_at(scan, PassError::kInvalidLineNumber, record, first_processed);
        break;
      }
      scan.shown.add(digits);
      const std::int32_t line = to_number(digits);
      // Each number must be above the one before it.  The interpreter
      // sorts the lines when it loads a program, and a repeated number
      // replaces the line before; the output keeps the file's order, so
      // it would run another program.  The first number of the batch is
      // checked against the batches before it by the reading thread.
      if (!scan.first_number) {
        scan.first_number = line;
        scan.first_numbered_record = record;
      } else if (line <= *scan.last_number) {
        stop_at(scan, PassError::kOutOfOrder, record, false);
        break;
      }
      scan.last_number = line;
      state.current_line = line;
      state.references.add_present(line);
      numbered.push_back({static_cast<std::uint32_t>(i), line});
    }
    state.record = static_cast<std::uint32_t>(i);
    scan_record(read, record, field.end, options, state, upper,
                scan.lower_case_record);
  }
  if (scan.error == PassError::kNone) {
    const std::vector<std::int32_t> open = state.references.not_present();
    if (!open.empty())
      read_open_references(batch, state, open, numbered,
                           options.lowercase_scan, scan.open_references);
  }
  // Their work is done; the scan of the batch waits to be joined.
  std::vector<ScanState::Site>().swap(state.sites);
  return scan;
}

namespace {

// Whether the options change the text of a record that keeps (`referenced`)
// or loses its number, beyond taking the number away.
bool rewrites(const Options& options, bool referenced) {
  return options.rework_returns || options.remove_comments ||
         (options.indent_lines && !referenced);
}

// The records that pass 2 writes for a batch, as PassIo::write takes them
// or in the file's form, and the fields it shows between them.
class BatchSink : public PassTwoSink {
 public:
  BatchSink(BatchOutput& out, const PassTwoTables& tables)
      : out_(out), file_text_(tables.file_text), line_end_(tables.line_end) {}

  bool write(std::string_view record) override {
    if (file_text_) {
      append_file_record(out_.text, record, line_end_);
    } else {
      out_.text.append(record);
    }
    out_.ends.push_back(out_.text.size());
    return true;
  }
  void show(std::string_view field) override {
    out_.shown.add(field);
    out_.shown_after.push_back(out_.ends.size());
  }

 private:
  BatchOutput& out_;
  const bool file_text_;
  const LineEnd line_end_;
};

// Writes a record by the output rule: the number stays on a referenced
// line; otherwise it goes, with the blanks in front of it, or with /I
// becomes blanks, so the statement keeps its column.  With /C the comment
// is cut first, and with /R the RETURN statements are reworked.  A record
// that no option changes is written as it was read.
bool write_record(PassTwoSink& out, const Options& options,
                  std::string_view read, const LineNumberField& field,
                  bool referenced, std::string& record) {
  const std::size_t from = referenced || options.indent_lines ? 0 : field.end;
  if (!rewrites(options, referenced)) return out.write(read.substr(from));
  record.assign(read);
  if (options.rework_returns) replace_returns(record, options);
  if (!referenced && options.indent_lines)
    record.replace(field.begin, field.size(), field.size(), ' ');
  if (options.remove_comments) {
    if (const auto comment = cut_comment(record)) {
      if (settle_comment(record, *comment, options, referenced)) return true;
      record += '\n';
    }
  }
  return out.write(std::string_view(record).substr(from));
}

}  // namespace

bool first_line_past(const std::vector<std::int32_t>& thresholds,
                     std::optional<std::int32_t> before, std::int32_t line) {
  const auto last = std::upper_bound(thresholds.begin(), thresholds.end(), line);
  const auto first =
      before ? std::upper_bound(thresholds.begin(), thresholds.end(), *before)
             : thresholds.begin();
  return first < last;
}

bool writes_unnumbered_as_read(const Options& options) {
  return !rewrites(options, true);
}

bool write_pass_two_record(std::string_view read, bool unnumbered,
                           const PassTwoTables& tables, PassTwoState& state,
                           PassTwoSink& out) {
  const Options& options = tables.options;
  const std::string_view record = tables.input_holds_tabs
                                      ? as_read(read, state.copy)
                                      : as_read_without_tabs(read);
  // A record without a number is written as read unless an option
  // rewrites its text.  Pass 1 has told which records those are (most
  // records of most programs), and pass 2 writes them with no look at
  // them: a run over a million lines takes 6% fewer instructions and 2%
  // less time.
  if (unnumbered && writes_unnumbered_as_read(options))
    return out.write(record);
  if (is_left_out(record)) return true;

  bool referenced = true;
  const LineNumberField field = line_number_field(record);
  if (!field.empty()) {
    if (is_number_alone(record, field)) {
      // Written alone, it deletes a line when the program loads, as it
      // did before; /C drops it.
      return options.remove_comments || out.write(record);
    }
    const std::string_view digits = record.substr(field.begin, field.size());
    out.show(digits);
    const std::int32_t line = to_number(digits);
    // Every line passes the thresholds it reaches, referred to or not.
    const bool past = !tables.thresholds.empty() &&
                      first_line_past(tables.thresholds, state.last_line, line);
    state.last_line = state.last_line ? std::max(*state.last_line, line) : line;
    referenced = tables.references.contains(line) || past;
  }
  return write_record(out, options, record, field, referenced, state.rewritten);
}

std::string_view BatchOutput::written(std::size_t from, std::size_t to) const {
  const std::size_t begin = from == 0 ? 0 : ends[from - 1];
  const std::size_t end = to == 0 ? 0 : ends[to - 1];
  return std::string_view(text).substr(begin, end - begin);
}

void write_batch(const RecordBatch& batch, const PassTwoTables& tables,
                 const BatchFacts& facts,
                 std::optional<std::int32_t> line_before, BatchOutput& out) {
  out.text.clear();
  out.ends.clear();
  out.shown.reuse(0);
  out.shown_after.clear();
  out.text.reserve(batch.text().size() + batch.size());
  out.ends.reserve(batch.size());
  BatchSink sink(out, tables);
  PassTwoState state;
  state.last_line = line_before;
  for (std::size_t i = 0; i < batch.size(); ++i)
    write_pass_two_record(
        batch[i], i < facts.unnumbered.size() && facts.unnumbered[i], tables,
        state, sink);
  out.last_line = state.last_line;
}

}  // namespace kv::plain
