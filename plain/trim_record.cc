#include "plain/trim_record.h"

#include <algorithm>
#include <cstddef>

#include "common/text.h"
#include "plain/comment.h"

namespace kv::plain {

namespace {

constexpr std::string_view kSeparators = ":,()*+-\\;=^<>/";

// Where the statement of a record starts when its number is read the way
// the interpreter reads it: the digits, then blanks.  Used to find a DATA
// statement, so it errs towards finding one (`10DATA 1` is one too).
std::size_t opening_statement(std::string_view record) {
  std::size_t at = 0;
  while (at < record.size() && is_digit(record[at])) ++at;
  return skip_blanks(record, at);
}

// End of the DATA statement that starts at `at`: its first colon outside
// double quotes, or the end of the record.  `at` itself when no DATA
// statement starts there.  The interpreter reads DATA items as they stand,
// blanks inside them included, so the squeeze must leave them alone.
std::size_t data_statement_end(std::string_view record, std::size_t at) {
  if (!is_data_statement(record, at)) return at;
  bool in_string = false;
  std::size_t end = at;
  for (; end < record.size(); ++end) {
    if (record[end] == '"') in_string = !in_string;
    if (record[end] == ':' && !in_string) break;
  }
  return end;
}

// Copies a leading line number and one blank behind it, and returns where
// the squeeze goes on.  The blank stays even before a separator (as in
// `100 :REM`): a numbered record is its number and a blank, which is how
// the comment-line test here and the re-numberer later read it.
std::size_t keep_line_number(std::string_view record, std::string& squeezed) {
  std::size_t at = 0;
  while (at < record.size() && is_digit(record[at])) ++at;
  if (at == 0 || at == record.size() || record[at] != ' ') return 0;
  squeezed.append(record.substr(0, at + 1));
  return skip_blanks(record, at);
}

void remove_leading_blanks(std::string& record) {
  const std::size_t first = record.find_first_not_of(' ');
  if (first != std::string::npos) record.erase(0, first);
}

// A string literal that is still open at the end of the record ends there,
// and its trailing blanks belong to its value: they stay.
void remove_trailing_blanks(std::string& record) {
  const std::size_t last = record.find_last_not_of(' ');
  if (last == std::string::npos) return;
  const auto quotes = std::count(record.begin(), record.end(), '"');
  if (quotes % 2 == 1) return;
  record.erase(last + 1);
}

}  // namespace

bool is_separator(char c) {
  return c != '\0' && kSeparators.find(c) != std::string_view::npos;
}

int first_statement_start(std::string_view record) {
  std::size_t from = 0;
  if (!record.empty() && is_digit(record[0])) {
    const std::size_t blank = record.find(' ');
    if (blank == std::string_view::npos) return -1;
    from = blank;
  }
  const std::size_t at = skip_blanks(record, from);
  return at < record.size() ? static_cast<int>(at) : -1;
}

bool starts_with_data_statement(std::string_view record) {
  const int data = find_text(upper_cased(record), "DATA ");
  return data >= 0 && data == first_statement_start(record);
}

std::string squeeze(std::string_view record) {
  std::string squeezed;
  squeezed.reserve(record.size());
  bool in_string = false;
  std::size_t statement = opening_statement(record);
  std::size_t at = keep_line_number(record, squeezed);
  while (at < record.size()) {
    if (at == statement && !in_string) {
      const std::size_t end = data_statement_end(record, at);
      squeezed.append(record.substr(at, end - at));
      at = end;
      if (at == record.size()) break;
    }
    const char c = record[at];
    const char next = at + 1 < record.size() ? record[at + 1] : '\0';
    if (c == '"') in_string = !in_string;
    if (in_string) {
      squeezed += c;
      ++at;
      continue;
    }
    if (c == ':') statement = skip_blanks(record, at + 1);
    if (c == ' ' && (next == ' ' || is_separator(next))) {
      ++at;
    } else if (is_separator(c) && next == ' ') {
      squeezed += c;
      at = skip_blanks(record, at + 1);
    } else {
      squeezed += c;
      ++at;
    }
  }
  return squeezed;
}

void trim_record(std::string& record) {
  remove_leading_blanks(record);
  remove_trailing_blanks(record);
  if (starts_with_data_statement(record)) return;
  record = squeeze(record);
}

}  // namespace kv::plain
