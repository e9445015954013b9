#include "plain/passes.h"

#include <cstdint>
#include <set>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"
#include "plain/rewrite.h"

namespace kv::plain {

namespace {

// A line-number field may hold up to five characters.
constexpr std::size_t kLongestField = 5;

// The REM statements pass 1 passes over: REM followed by a blank, a colon,
// the A of REMARK or the end of the record.  Only those that are comments
// by the rule of comment removal too are skipped, so that a statement such
// as REMARKABLE=5:GOTO 100 is still scanned; scanning more can only keep
// more numbers.
bool opens_with_rem(const std::string& record, std::size_t first) {
  const std::string_view text = std::string_view(record).substr(first);
  if (!text.starts_with("REM")) return false;
  return text.size() == 3 || text[3] == ' ' || text[3] == ':' || text[3] == 'A';
}

// A record that holds nothing but a line number (and its line end), which
// /C drops: written alone it would delete a line when the program loads.
bool only_a_number(const std::string& record) {
  std::size_t end = record.size();
  if (end > 0 && record[end - 1] == '\n') --end;
  for (std::size_t i = 0; i < end; ++i)
    if (!is_digit(record[i])) return false;
  return true;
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
  std::string record;
  while (io.read_record(record)) {
    if (!processed_any && is_tokenized(record))
      return {PassError::kBinarySource, {}};
    // Pass 1 looks at every record that is not plainly empty, those that
    // begin with a carriage return or a NUL too.
    if (record.empty() || record[0] == '\n') continue;
    // Tabs separate keywords and numbers as blanks do; in a string literal
    // a tab is printed, and stays.
    kv::replace_tabs_outside_strings(record);

    std::size_t text = 0;
    std::string field;
    if (has_line_number(record)) {
      text = line_number_end(record);
      if (text == std::string::npos) {
        // Such as 100GOTO200: not processed, but what it jumps to must
        // keep its number.
        if (options.lowercase_scan) upper_case(record);
        scan_keywords(record, 0, state);
        continue;
      }
      if (text > kLongestField) return {PassError::kInvalidLineNumber, record};
      field = record.substr(0, text);
      io.show_field(1, field);
      state.current_line = to_number(field);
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
    const std::size_t first = skip_blanks(record, text);
    if (first < record.size()) {
      if (record[first] == '\'') continue;
      if (options.lowercase_scan) upper_case(record);
      if (std::string_view(record).substr(first).starts_with("DATA ")) {
        // The items of DATA are no statements, but a statement may follow
        // the DATA statement on the same line.
        scan_from = data_items_end(record, first);
        if (scan_from == record.size()) continue;
      } else if (opens_with_rem(record, first) &&
                 first_statement_is_comment(record, first)) {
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
// line; otherwise it goes, or with /I becomes blanks, so the statement keeps
// its column.  With /C the comment is cut first.
bool write_record(PassIo& io, const Options& options, std::string& record,
                  std::size_t field_length, bool referenced) {
  std::size_t from = 0;
  if (!referenced) {
    if (options.indent_lines)
      record.replace(0, field_length, field_length, ' ');
    else
      from = field_length;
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
    // A record beginning with a NUL is written: it is no line end.
    if (record.empty() || record[0] == '\n' || record[0] == '\r') continue;
    kv::replace_tabs_outside_strings(record);

    std::size_t field_length = 0;
    bool referenced = true;
    if (has_line_number(record)) {
      field_length = line_number_end(record);
      if (field_length == std::string::npos) {
        if (options.remove_comments && only_a_number(record)) continue;
        if (!io.write(record)) return {PassError::kCantWrite, {}};
        continue;
      }
      const std::string field = record.substr(0, field_length);
      io.show_field(2, field);
      const std::int32_t line = to_number(field);
      // Every line passes the thresholds it reaches, referred to or not.
      const bool past = first_line_past(thresholds, line);
      referenced = references.contains(line) || past;
    }
    if (options.rework_returns) replace_returns(record, options);
    if (!write_record(io, options, record, field_length, referenced))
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
