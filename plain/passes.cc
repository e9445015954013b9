#include "plain/passes.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"
#include "plain/lower_case.h"
#include "plain/rewrite.h"

namespace kv::plain {

namespace {

PassResult failure(PassError error, std::string_view record = {}) {
  PassResult result;
  result.error = error;
  result.record = record;
  return result;
}

// A line number may have up to five digits.
constexpr std::size_t kLongestField = 5;

// A record that pass 2 leaves out: one that carries nothing.  A record that
// begins with a NUL is written as it stands, and pass 1 reads it too; the
// interpreter passes over it.
bool is_left_out(std::string_view record) {
  return is_empty_record(record) && !record.starts_with('\0');
}

// The check of each numbered record's number: it must be above the number
// before it.  The interpreter sorts the lines when it loads a program, and a
// repeated number replaces the line before; the output keeps the file's
// order, so it would run another program.
class RisingNumbers {
 public:
  bool take(std::int32_t line) {
    if (last_ && line <= *last_) return false;
    last_ = line;
    return true;
  }

 private:
  std::optional<std::int32_t> last_;
};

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

}  // namespace

PassResult pass_one(PassIo& io, const Options& options, ScanState& state,
                    std::string& first_line) {
  if (options.rework_returns) {
    // Line 2 will hold the shared RETURN that every jump goes to.
    state.current_line = 2;
    note_reference(state);
  }
  bool processed_any = false;
  RisingNumbers order;
  std::string_view read;
  std::string copy, upper, lower_case_record;
  while (io.read_record(read)) {
    if (!processed_any && is_tokenized(read))
      return failure(PassError::kBinarySource);
    const std::string_view record = as_read(read, copy);
    state.tabs_seen |= record.data() == copy.data();
    if (is_left_out(record)) {
      state.unnumbered.push_back(false);
      continue;
    }
    const LineNumberField field = line_number_field(record);
    state.unnumbered.push_back(field.empty());
    // A number alone deletes a line; it has no text to scan.
    if (is_number_alone(record, field)) continue;

    const std::string_view digits = record.substr(field.begin, field.size());
    if (!field.empty()) {
      if (digits.size() > kLongestField)
        return failure(PassError::kInvalidLineNumber, record);
      io.show_field(1, digits);
      state.current_line = to_number(digits);
      if (!order.take(state.current_line))
        return failure(PassError::kOutOfOrder, record);
    }

    if (!processed_any) {
      processed_any = true;
      first_line = digits;
      if (options.rework_returns) {
        if (state.current_line < 3)
          return failure(PassError::kStartingLineNumber);
        note_reference(state);
      }
    }

    scan_record(read, record, field.end, options, state, upper,
                lower_case_record);
  }
  // A read error would pass for the end of the input and cut the output
  // short under a report of success.
  if (io.read_failed()) return failure(PassError::kCantRead);
  PassResult result;
  result.lower_case_record = std::move(lower_case_record);
  return result;
}

namespace {

// Whether the options change the text of a record that keeps (`referenced`)
// or loses its number, beyond taking the number away.
bool rewrites(const Options& options, bool referenced) {
  return options.rework_returns || options.remove_comments ||
         (options.indent_lines && !referenced);
}

// Writes a record by the output rule: the number stays on a referenced
// line; otherwise it goes, with the blanks in front of it, or with /I
// becomes blanks, so the statement keeps its column.  With /C the comment
// is cut first, and with /R the RETURN statements are reworked.  A record
// that no option changes is written as it was read.
bool write_record(PassIo& io, const Options& options, std::string_view read,
                  const LineNumberField& field, bool referenced,
                  std::string& record) {
  const std::size_t from = referenced || options.indent_lines ? 0 : field.end;
  if (!rewrites(options, referenced)) return io.write(read.substr(from));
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
  return io.write(std::string_view(record).substr(from));
}
// Whether `line` is the first line at or above some thresholds, which it
// then takes away.
bool first_line_past(std::set<std::int32_t>& thresholds, std::int32_t line) {
  bool past = false;
  while (!thresholds.empty() && *thresholds.begin() <= line) {
    thresholds.erase(thresholds.begin());
    past = true;
  }
  return past;
}

}  // namespace

PassResult pass_two(PassIo& io, const Options& options,
                    const ReferencedLines& references,
                    const std::string& first_line, bool input_holds_tabs,
                    const std::vector<bool>& unnumbered) {
  if (options.rework_returns) {
    if (!io.write("  GOTO " + first_line + "\n") || !io.write("2 RETURN\n"))
      return failure(PassError::kCantWrite);
  }
  // The thresholds of the ERL comparisons not yet reached, lowest first.
  std::set<std::int32_t> thresholds = references.thresholds();
  // A record without a number is written as read unless an option
  // rewrites its text.  Pass 1 has told which records those are (most
  // records of most programs), and pass 2 writes them with no look at
  // them: a run over a million lines takes 6% fewer instructions and 2%
  // less time.
  const bool unnumbered_written_as_read = !rewrites(options, true);
  std::size_t index = 0;
  std::string_view read;
  std::string copy, rewritten;
  while (io.read_record(read)) {
    const std::string_view record =
        input_holds_tabs ? as_read(read, copy) : as_read_without_tabs(read);
    if (unnumbered_written_as_read && index < unnumbered.size() &&
        unnumbered[index++]) {
      if (!io.write(record)) return failure(PassError::kCantWrite);
      continue;
    }
    if (is_left_out(record)) continue;

    bool referenced = true;
    const LineNumberField field = line_number_field(record);
    if (!field.empty()) {
      if (is_number_alone(record, field)) {
        // Written alone, it deletes a line when the program loads, as it
        // did before; /C drops it.
        if (options.remove_comments) continue;
        if (!io.write(record)) return failure(PassError::kCantWrite);
        continue;
      }
      const std::string_view digits = record.substr(field.begin, field.size());
      io.show_field(2, digits);
      const std::int32_t line = to_number(digits);
      // Every line passes the thresholds it reaches, referred to or not.
      const bool past = first_line_past(thresholds, line);
      referenced = references.contains(line) || past;
    }
    if (!write_record(io, options, record, field, referenced, rewritten))
      return failure(PassError::kCantWrite);
  }
  if (io.read_failed()) return failure(PassError::kCantRead);
  return {};
}

PassResult run_passes(PassIo& io, const Options& options) {
  ScanState state;
  std::string first_line;
  PassResult first = pass_one(io, options, state, first_line);
  if (first.error != PassError::kNone) return first;
  io.end_pass_one();
  if (!io.reopen_input()) return failure(PassError::kCantReopen);
  PassResult second = pass_two(io, options, state.references, first_line,
                               state.tabs_seen, state.unnumbered);
  second.lower_case_record = std::move(first.lower_case_record);
  return second;
}

}  // namespace kv::plain
