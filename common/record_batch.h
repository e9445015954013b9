// A run of records copied out of the reader, one after the other, for a
// worker of OrderedWork to take on while the reader goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class RecordBatch {
 public:
  // A batch is given away once it holds this many records or bytes:
  // large enough that handing it over costs nothing beside its work, small
  // enough that the batches in flight stay a few MiB.
  static constexpr std::size_t kMostRecords = 4096;
  static constexpr std::size_t kMostBytes = 256 * 1024;

  // `first`: the position of its first record among the records of the
  // pass, from 0.
  explicit RecordBatch(std::uint64_t first = 0) : first_(first) {}

  // Empties the batch for records from `first` on, keeping its room: a
  // pass that takes its batches back and fills them again saves the page
  // faults that fresh memory for each would cost.
  void reuse(std::uint64_t first) {
    first_ = first;
    text_.clear();
    ends_.clear();
  }

  void add(std::string_view record) {
    text_.append(record);
    ends_.push_back(text_.size());
  }
  bool is_full(std::size_t most_records = kMostRecords,
               std::size_t most_bytes = kMostBytes) const {
    return ends_.size() >= most_records || text_.size() >= most_bytes;
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::uint64_t first() const { return first_; }
  // The position among the records of the pass of the one behind the last.
  std::uint64_t end() const { return first_ + ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // The records, back to back.
  std::string_view text() const { return text_; }

 private:
  std::uint64_t first_;
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace kv
