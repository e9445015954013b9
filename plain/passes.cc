#include "plain/passes.h"

#include <cstdint>
#include <optional>
#include <set>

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
  std::string record;
  while (io.read_record(record)) {
    if (!processed_any && is_tokenized(record))
      return {PassError::kBinarySource, {}};
    drop_leading_carriage_returns(record);
    if (is_left_out(record)) continue;
    // Tabs separate keywords and numbers as blanks do; in a string literal
    // a tab is printed, and stays.
    kv::replace_tabs_outside_strings(record);
    // A number alone deletes a line; it has no text to scan.
    if (is_number_alone(record)) continue;

    std::string field;
    if (has_line_number(record)) {
      field = line_number_digits(record);
      if (field.size() > kLongestField)
        return {PassError::kInvalidLineNumber, record};
      io.show_field(1, field);
      state.current_line = to_number(field);
      if (!order.take(state.current_line))
        return {PassError::kOutOfOrder, record};
    }

    if (!processed_any) {
      processed_any = true;
      first_line = field;
      if (options.rework_returns) {
        if (state.current_line < 3) return {PassError::kStartingLineNumber, {}};
        note_reference(state);
      }
    }

    std::size_t scan_from = 0;
    const std::size_t first = skip_blanks(record, text_start(record));
    if (first < record.size()) {
      if (options.lowercase_scan) upper_case(record);
      if (std::string_view(record).substr(first).starts_with("DATA ")) {
        // The items of DATA are no statements, but a statement may follow
        // the DATA statement on the same line.
        scan_from = data_items_end(record, first);
        if (scan_from == record.size()) continue;
      } else if (first_statement_is_comment(record, first)) {
        // What a comment line says is no reference, by the rule that
        // comment removal follows too.
        continue;
      }
    }
    scan_keywords(record, scan_from, state);
  }
  // A read error would pass for the end of the input and cut the output
  // short under a report of success.
  if (io.read_failed()) return {PassError::kCantRead, {}};
  return {};
}

namespace {

// Writes a record by the output rule: the number stays on a referenced
// line; otherwise it goes, with the blanks in front of it, or with /I
// becomes blanks, so the statement keeps its column.  With /C the comment
// is cut first.
bool write_record(PassIo& io, const Options& options, std::string& record,
                  bool referenced) {
  const LineNumberField field = line_number_field(record);
  std::size_t from = 0;
  if (!referenced) {
    if (options.indent_lines)
      record.replace(field.begin, field.size(), field.size(), ' ');
    else
      from = field.end;
  }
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
  std::string record;
  while (io.read_record(record)) {
    drop_leading_carriage_returns(record);
    if (is_left_out(record)) continue;
    kv::replace_tabs_outside_strings(record);

    bool referenced = true;
    if (has_line_number(record)) {
      if (is_number_alone(record)) {
        // Written alone, it deletes a line when the program loads, as it
        // did before; /C drops it.
        if (options.remove_comments) continue;
        if (!io.write(record)) return {PassError::kCantWrite, {}};
        continue;
      }
      const std::string_view field = line_number_digits(record);
      io.show_field(2, field);
      const std::int32_t line = to_number(field);
      // Every line passes the thresholds it reaches, referred to or not.
      const bool past = first_line_past(thresholds, line);
      referenced = references.contains(line) || past;
    }
    if (options.rework_returns) replace_returns(record, options);
    if (!write_record(io, options, record, referenced))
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
