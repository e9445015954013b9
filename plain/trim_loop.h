// The trim loop: records in, records out.  Each record is trimmed, and a
// numbered line that holds only a comment hands its number to the
// un-numbered line after it, so that a jump to that number lands on the
// first statement that does something.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::plain {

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

  void take(std::string record);
  // The end of the input: a comment line still held is written unchanged.
  void finish();
  int records_counted() const { return counter_; }

 private:
  void handle(std::string record);
  void follow_held(std::string follower);

  Sink write_;
  CounterShown show_counter_;
  std::string held_;
  bool holding_ = false;
  int counter_ = 0;
};

// The whole loop over a list of records; for tests and small callers.
std::vector<std::string> trim_records(const std::vector<std::string>& records,
                                      int* counted = nullptr);

}  // namespace kv::plain
