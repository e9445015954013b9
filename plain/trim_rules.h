// The text rules of the trim pass (/T).  The record trim: leading and
// trailing blanks go, and every run of blanks is squeezed to one blank, or
// to none where it touches a separator; string literals and DATA statements
// keep their blanks, because the running program sees them.  The trim loop:
// a numbered line that holds only a comment hands its number to the
// un-numbered line after it, so that a jump to that number lands on the
// first statement that does something.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::plain {

// The 14 characters next to which a blank never matters to the
// interpreter: : , ( ) * + - \ ; = ^ < > /
bool is_separator(char c);

// Where the record's first statement starts: behind the line number and
// the blanks after it in a numbered record, at the first non-blank
// character otherwise.  -1 when the record holds no statement there.
int first_statement_start(std::string_view record);

// True when the first "DATA " of the record, in any letter case, is its
// first statement.  Such a record is not squeezed at all.
bool starts_with_data_statement(std::string_view record);

// The squeezed copy of `record`.  Outside string literals and DATA
// statements, a run of blanks next to a separator disappears and any other
// run becomes one blank.
std::string squeeze(std::string_view record);
// The same into `squeezed`, which it replaces.
void squeeze(std::string_view record, std::string& squeezed);
// The same into the start of `room`, which it enlarges when it has less
// room than the record and some bytes to work in; the result is valid
// while `room` is unchanged.
std::string_view squeezed_into(std::string_view record, std::string& room);

// The trimmed record: without its leading blanks and trailing blanks (the
// line end is not a blank, so the blanks in front of it are left to the
// squeeze), then squeezed unless the first statement is DATA.  The result
// is a part of `record` when no squeeze was needed, or else the squeezed
// text in `room`; it is valid while both are.
std::string_view trimmed(std::string_view record, std::string& room);

// Trims the record in place.
void trim_record(std::string& record);
// The same, with `squeezed` to work in.
void trim_record(std::string& record, std::string& squeezed);

// Whether a trimmed record is a numbered line whose first statement is a
// comment.  A comment that carries a metacommand is not: the compiler
// needs it where it stands.
bool is_comment_line(std::string_view record);

// Takes the records of the file one by one and passes on the trimmed
// records.  The record counter counts the records handled in their own
// right: empty records are skipped uncounted, and a follower merged into a
// held comment line is not counted either.
class TrimLoop {
 public:
  using Sink = std::function<void(std::string_view record)>;
  using CounterShown = std::function<void(int count)>;

  TrimLoop(Sink write, CounterShown show_counter);

  void take(std::string_view record);
  // The end of the input: a comment line still held is written unchanged.
  void finish();
  int records_counted() const { return counter_; }

 private:
  void handle(std::string_view record);
  void follow_held(std::string_view follower);

  Sink write_;
  CounterShown show_counter_;
  // The squeeze's room, and a copy of a record handled after the held one,
  // kept from record to record.
  std::string squeezed_;
  std::string record_;
  std::string held_;
  bool holding_ = false;
  int counter_ = 0;
};

// The whole loop over a list of records; for tests and small callers.
std::vector<std::string> trim_records(const std::vector<std::string>& records,
                                      int* counted = nullptr);

}  // namespace kv::plain
