#include "plain/trim_loop.h"

#include <utility>

#include "common/text.h"
#include "plain/comment.h"
#include "plain/trim_record.h"

namespace kv::plain {

namespace {

// A record that carries nothing: the loop skips it uncounted.
bool is_empty_record(std::string_view record) {
  return record.empty() || record[0] == '\0' || record[0] == '\n' ||
         record[0] == '\r';
}

// A trimmed follower with nothing to carry a line number.  Merging it would
// leave the number alone on a line, and a line that holds only a number
// deletes that line when the interpreter loads the file.
bool is_empty_follower(std::string_view trimmed) {
  return is_empty_record(trimmed) ||
         trimmed.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool is_comment_line(std::string_view record) {
  const std::size_t blank = record.find(' ');
  if (blank == std::string_view::npos) return false;
  if (!is_digit(record[0])) return false;
  const std::string upper = upper_cased(record);
  if (holds_metacommand(upper)) return false;
  return first_statement_is_comment(upper, skip_blanks(upper, blank));
}

TrimLoop::TrimLoop(Sink write, CounterShown show_counter)
    : write_(std::move(write)), show_counter_(std::move(show_counter)) {}

void TrimLoop::take(std::string record) {
  if (holding_)
    follow_held(std::move(record));
  else
    handle(std::move(record));
}

void TrimLoop::finish() {
  if (!holding_) return;
  holding_ = false;
  write_(held_);
  held_.clear();
}

void TrimLoop::handle(std::string record) {
  if (is_empty_record(record)) return;
  ++counter_;
  if (show_counter_) show_counter_(counter_);
  trim_record(record);
  if (!is_comment_line(record)) {
    write_(record);
    return;
  }
  held_ = std::move(record);
  holding_ = true;
}

void TrimLoop::follow_held(std::string follower) {
  trim_record(follower);
  if (is_empty_follower(follower)) return;  // the next record follows
  holding_ = false;
  if (is_digit(follower[0])) {
    // A numbered line keeps its own number; the comment line stays as it
    // is, and the follower is handled in its own right.
    write_(held_);
    held_.clear();
    handle(std::move(follower));
    return;
  }
  const std::string number = held_.substr(0, held_.find(' '));
  held_.clear();
  write_(number + ' ' + follower);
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
