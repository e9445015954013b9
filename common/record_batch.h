// A run of records that a pass takes on at once: either copied out of the
// reader one by one, or read as the bytes of whole lines that the batch
// itself cuts into records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class RecordBatch {
 public:
  // A batch is taken on once it holds this many records or bytes: large
  // enough that its turn costs nothing beside its work, small enough to
  // stay in the processor's caches.
  static constexpr std::size_t kMostRecords = 4096;
  static constexpr std::size_t kMostBytes = 256 * 1024;

  // `first`: the position of its first record among the records of the
  // pass, from 0.
  explicit RecordBatch(std::uint64_t first = 0) : first_(first) {}

  // Empties the batch for records from `first` on, keeping its room: a
  // pass that fills its batch again saves the page faults that fresh
  // memory for each would cost, and the room is never cleared or filled
  // with zeros again.
  void reuse(std::uint64_t first) {
    first_ = first;
    size_ = 0;
    ends_.clear();
  }
  // Its place in the pass, once the records before it are known: a batch
  // of lines learns how many records it holds only when it is cut.
  void place_at(std::uint64_t first) { first_ = first; }

  void add(std::string_view record) {
    record.copy(room(record.size()), record.size());
    size_ += record.size();
    ends_.push_back(size_);
  }
  bool is_full(std::size_t most_records = kMostRecords,
               std::size_t most_bytes = kMostBytes) const {
    return ends_.size() >= most_records || size_ >= most_bytes;
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::uint64_t first() const { return first_; }
  // The position among the records of the pass of the one behind the last.
  std::uint64_t end() const { return first_ + ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return text().substr(begin, ends_[i] - begin);
  }
  // The records, back to back.
  std::string_view text() const { return {text_.data(), size_}; }

  // The bytes of whole lines as a file holds them, read straight into the
  // batch (`room`, then `grown`) and cut into records by `cut_lines`.  Only
  // the reader's rules decide where the bytes end: after a line feed, or
  // where the data ends.
  //
  // Room for `wanted` more bytes behind those held.
  char* room(std::size_t wanted) {
    if (text_.size() < size_ + wanted)
      text_.resize(std::max(2 * text_.size(), size_ + wanted));
    return text_.data() + size_;
  }
  void grown(std::size_t bytes) { size_ += bytes; }
  // Gives up the bytes from `size` on (they go to the next batch).
  void shrink(std::size_t size) { size_ = size; }
  std::size_t bytes() const { return size_; }
  const char* data() const { return text_.data(); }
  char* data() { return text_.data(); }

  // Makes the bytes held the batch's records, as the file reader would
  // deliver them: each line ends in a single LF, a CR right before an LF
  // gives way to it (any other CR stays), and when `ends_data`, the bytes
  // behind the last LF are the last record, without a line end and without
  // a CR that ends them.  The lines must end at LF: a file whose lines end
  // at CR alone is read record by record.
  void cut_lines(bool ends_data);

 private:
  std::uint64_t first_;
  // The records are text_[0, size_); the bytes behind them are room.
  std::string text_;
  std::size_t size_ = 0;
  std::vector<std::size_t> ends_;
};

// The record that the line at[begin, lf] makes, as the file reader makes
// it: a CR right before the LF gives way to it, in place.
inline std::string_view line_record(char* at, std::size_t begin,
                                    std::size_t lf) {
  if (lf > begin && at[lf - 1] == '\r') {
    at[lf - 1] = '\n';
    return {at + begin, lf - begin};
  }
  return {at + begin, lf + 1 - begin};
}

// The last record, the bytes at[begin, end) behind the last LF where the
// data ends: without a CR that ends them, and empty (no record) when
// nothing else is left.
inline std::string_view last_record(const char* at, std::size_t begin,
                                    std::size_t end) {
  if (end > begin && at[end - 1] == '\r') --end;
  return {at + begin, end - begin};
}

// For a pass whose input gives no whole lines: every record comes through
// its read function, one by one.  An input that does give them (as
// TwoPassInput) has the same three members.
struct NoWholeLines {
  bool reads_lines() const { return false; }
  bool read_lines(RecordBatch&, std::size_t, bool&) { return false; }
  void count_records(std::uint64_t) {}
};

}  // namespace kv
