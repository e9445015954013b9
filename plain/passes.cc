#include "plain/passes.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"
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
  std::string copy, upper;
  while (io.read_record(read)) {
    if (!processed_any && is_tokenized(read))
      return {PassError::kBinarySource, {}};
    const std::string_view record = as_read(read, copy);
    if (is_left_out(record)) continue;
    const LineNumberField field = line_number_field(record);
    // A number alone deletes a line; it has no text to scan.
    if (is_number_alone(record, field)) continue;

    const std::string_view digits = record.substr(field.begin, field.size());
    if (!field.empty()) {
      if (digits.size() > kLongestField)
        return {PassError::kInvalidLineNumber, std::string(record)};
      io.show_field(1, digits);
      state.current_line = to_number(digits);
      if (!order.take(state.current_line))
        return {PassError::kOutOfOrder, std::string(record)};
    }

    if (!processed_any) {
      processed_any = true;
      first_line = digits;
      if (options.rework_returns) {
        if (state.current_line < 3) return {PassError::kStartingLineNumber, {}};
        note_reference(state);
      }
    }

    std::size_t from = 0;
    const auto scanned = scanned_text(record, field.end, options, upper, from);
    if (scanned) scan_keywords(*scanned, from, state);
  }
  // A read error would pass for the end of the input and cut the output
  // short under a report of success.
  if (io.read_failed()) return {PassError::kCantRead, {}};
  return {};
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
                    const std::string& first_line) {
  if (options.rework_returns) {
    if (!io.write("  GOTO " + first_line + "\n") || !io.write("2 RETURN\n"))
      return {PassError::kCantWrite, {}};
  }
  // The thresholds of the ERL comparisons not yet reached, lowest first.
  std::set<std::int32_t> thresholds = references.thresholds();
  std::string_view read;
  std::string copy, rewritten;
  while (io.read_record(read)) {
    const std::string_view record = as_read(read, copy);
    if (is_left_out(record)) continue;

    bool referenced = true;
    const LineNumberField field = line_number_field(record);
    if (!field.empty()) {
      if (is_number_alone(record, field)) {
        // Written alone, it deletes a line when the program loads, as it
        // did before; /C drops it.
        if (options.remove_comments) continue;
        if (!io.write(record)) return {PassError::kCantWrite, {}};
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
      return {PassError::kCantWrite, {}};
  }
  if (io.read_failed()) return {PassError::kCantRead, {}};
  return {};
}

PassResult run_passes(PassIo& io, const Options& options) {
  ScanState state;
  std::string first_line;
  PassResult result = pass_one(io, options, state, first_line);
  if (result.error != PassError::kNone) return result;
  io.end_pass_one();
  if (!io.reopen_input()) return {PassError::kCantReopen, {}};
  return pass_two(io, options, state.references, first_line);
}

}  // namespace kv::plain
