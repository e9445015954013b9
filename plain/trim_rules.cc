#include "plain/trim_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/comment.h"

namespace kv::plain {

namespace {

constexpr std::string_view kSeparators = ":,()*+-\\;=^<>/";

// Every character of a record is looked up here.
constexpr auto kIsSeparator = [] {
  std::array<bool, 256> table{};
  for (const char c : kSeparators) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The characters at which the squeeze has a decision to make: blanks, the
// quote that opens a literal, and the separators (the colon among them,
// which starts a statement).  Every other character is copied as it
// stands, so the squeeze copies each run of them at once.
constexpr auto kSqueezeStops = [] {
  std::array<bool, 256> table = kIsSeparator;
  table[static_cast<unsigned char>(' ')] = true;
  table[static_cast<unsigned char>('"')] = true;
  return table;
}();

// The end of the run of characters from `at` on that the squeeze copies as
// they stand.
std::size_t copied_run_end(std::string_view record, std::size_t at) {
  while (at < record.size() &&
         !kSqueezeStops[static_cast<unsigned char>(record[at])])
    ++at;
  return at;
}

// Where the first statement of a record starts: behind its line number and
// the blanks after it.  Used to find a DATA statement (`10DATA 1` is one).
std::size_t opening_statement(std::string_view record) {
  return skip_blanks(record, text_start(record));
}

// End of the DATA statement that starts at `at`: its first colon outside
// double quotes, or the end of the record.  `at` itself when no DATA
// statement starts there.  The interpreter reads DATA items as they stand,
// blanks inside them included, so the squeeze must leave them alone.
std::size_t data_statement_end(std::string_view record, std::size_t at) {
  return is_data_statement(record, at) ? data_items_end(record, at) : at;
}

// Copies a leading line number and one blank behind it, and returns where
// the squeeze goes on.  The blank stays even before a separator (as in
// `100 :REM`): the number stands apart from its text, as the interpreter
// lists it.  A number run into its text (`20CLS`) is left so.
std::size_t keep_line_number(std::string_view record, std::string& squeezed) {
  const std::size_t end = text_start(record);
  if (end == 0 || end == record.size() || record[end] != ' ') return 0;
  squeezed.append(record.substr(0, end + 1));
  return skip_blanks(record, end);
}

// Whether the run of blanks at `at` stands between GO and TO or SUB.  Its
// length decides what the interpreter reads there (GO SUB is GOSUB, GO  SUB
// the variables GO and SUB; GO TOTAL two names, GO  TOTAL a jump to TAL),
// so it stays as it is.
bool blanks_after_go(std::string_view record, std::size_t at) {
  if (at < 2 || !word_at(record, at - 2, "GO") ||
      !begins_word_at(record, at - 2))
    return false;
  const std::size_t word = skip_blanks(record, at);
  return word_at(record, word, "TO") || word_at(record, word, "SUB");
}

void remove_leading_blanks(std::string& record) {
  const std::size_t first = record.find_first_not_of(' ');
  if (first != std::string::npos) record.erase(0, first);
}

// A string literal that is still open at the end of the record ends there,
// and its trailing blanks belong to its value: they stay.
void remove_trailing_blanks(std::string& record) {
  const std::size_t last = record.find_last_not_of(' ');
  // Most records end in no blank, and have no need of the count of quotes,
  // a pass over the whole record.
  if (last == std::string::npos || last + 1 == record.size()) return;
  const auto quotes = std::count(record.begin(), record.end(), '"');
  if (quotes % 2 == 1) return;
  record.erase(last + 1);
}

}  // namespace

bool is_separator(char c) { return kIsSeparator[static_cast<unsigned char>(c)]; }

int first_statement_start(std::string_view record) {
  const std::size_t at = skip_blanks(record, text_start(record));
  return at < record.size() && record[at] != '\n' ? static_cast<int>(at) : -1;
}

bool starts_with_data_statement(std::string_view record) {
  // Before the first statement stand only blanks, tabs and the digits of
  // the number, so no "DATA " can come before it: what stands there tells,
  // without a search of the whole record.
  const int first = first_statement_start(record);
  if (first < 0) return false;
  const auto at = static_cast<std::size_t>(first);
  return at + 4 < record.size() && record[at + 4] == ' ' &&
         word_at(record, at, "DATA");
}

std::string squeeze(std::string_view record) {
  std::string squeezed;
  squeeze(record, squeezed);
  return squeezed;
}

void squeeze(std::string_view record, std::string& squeezed) {
  squeezed.clear();
  std::size_t statement = opening_statement(record);
  std::size_t at = keep_line_number(record, squeezed);
  while (at < record.size()) {
    if (at == statement) {
      const std::size_t end = data_statement_end(record, at);
      squeezed.append(record.substr(at, end - at));
      at = end;
      if (at == record.size()) break;
    }
    const char c = record[at];
    if (c == '"') {
      // A string literal keeps its blanks: it goes over whole.
      const std::size_t end = string_end(record, at);
      squeezed.append(record.substr(at, end - at));
      at = end;
      continue;
    }
    if (!kSqueezeStops[static_cast<unsigned char>(c)]) {
      // Neither a blank nor next to one that matters: copied as it stands.
      // A run ends before the next colon, so the statement start behind a
      // colon is always looked at.
      const std::size_t end = copied_run_end(record, at);
      squeezed.append(record.substr(at, end - at));
      at = end;
      continue;
    }
    const char next = at + 1 < record.size() ? record[at + 1] : '\0';
    if (c == ':') statement = skip_blanks(record, at + 1);
    if (c == ' ' && blanks_after_go(record, at)) {
      const std::size_t end = skip_blanks(record, at);
      squeezed.append(record.substr(at, end - at));
      at = end;
    } else if (c == ' ' && (next == ' ' || is_separator(next))) {
      ++at;
    } else if (is_separator(c) && next == ' ') {
      squeezed += c;
      at = skip_blanks(record, at + 1);
    } else {
      squeezed += c;
      ++at;
    }
  }
}

void trim_record(std::string& record) {
  std::string squeezed;
  trim_record(record, squeezed);
}

void trim_record(std::string& record, std::string& squeezed) {
  remove_leading_blanks(record);
  remove_trailing_blanks(record);
  if (starts_with_data_statement(record)) return;
  squeeze(record, squeezed);
  record.swap(squeezed);
}

namespace {

// A trimmed follower with nothing to carry a line number.  Merging it would
// leave the number alone on a line, and a line that holds only a number
// deletes that line when the interpreter loads the file.
bool is_empty_follower(std::string_view trimmed) {
  return is_empty_record(trimmed) ||
         trimmed.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool is_comment_line(std::string_view record) {
  if (!has_line_number(record)) return false;
  const std::string upper = upper_cased(record);
  if (holds_metacommand(upper)) return false;
  return first_statement_is_comment(upper,
                                    skip_blanks(upper, text_start(upper)));
}

TrimLoop::TrimLoop(Sink write, CounterShown show_counter)
    : write_(std::move(write)), show_counter_(std::move(show_counter)) {}

void TrimLoop::take(std::string_view record) {
  record_.assign(record);
  drop_leading_carriage_returns(record_);
  if (holding_)
    follow_held(record_);
  else
    handle(record_);
}

void TrimLoop::finish() {
  if (!holding_) return;
  holding_ = false;
  write_(held_);
  held_.clear();
}

void TrimLoop::handle(std::string& record) {
  // A record that carries nothing is skipped uncounted.
  if (is_empty_record(record)) return;
  ++counter_;
  if (show_counter_) show_counter_(counter_);
  trim_record(record, squeezed_);
  if (!is_comment_line(record)) {
    write_(record);
    return;
  }
  held_.swap(record);
  holding_ = true;
}

void TrimLoop::follow_held(std::string& follower) {
  trim_record(follower, squeezed_);
  if (is_empty_follower(follower)) return;  // the next record follows
  holding_ = false;
  if (has_line_number(follower)) {
    // A numbered line keeps its own number; the comment line stays as it
    // is, and the follower is handled in its own right.
    write_(held_);
    held_.clear();
    handle(follower);
    return;
  }
  squeezed_.assign(line_number_digits(held_));
  squeezed_ += ' ';
  squeezed_ += follower;
  held_.clear();
  write_(squeezed_);
}

std::vector<std::string> trim_records(const std::vector<std::string>& records,
                                      int* counted) {
  std::vector<std::string> out;
  TrimLoop loop([&](std::string_view record) { out.emplace_back(record); },
                nullptr);
  for (const std::string& record : records) loop.take(record);
  loop.finish();
  if (counted) *counted = loop.records_counted();
  return out;
}

}  // namespace kv::plain
