// Records in, text out, in memory: how the tests drive the passes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plain/passes.h"

namespace kv::plain {

class MemoryIo : public PassIo {
 public:
  explicit MemoryIo(std::vector<std::string> records)
      : records_(std::move(records)) {}

  bool read_record(std::string_view& record) override {
    if (next_ >= records_.size() || next_ == fail_at) return false;
    record = records_[next_++];
    return true;
  }
  bool read_failed() const override { return next_ == fail_at; }
  bool reopen_input() override {
    next_ = 0;
    ++reopened;
    return reopen_succeeds;
  }
  bool write(std::string_view text) override {
    if (writes_left == 0) return false;
    if (writes_left > 0) --writes_left;
    output += text;
    return true;
  }
  void show_field(int pass, std::string_view field) override {
    shown.emplace_back(pass, std::string(field));
  }
  void end_pass_one() override { ++pass_one_ended; }

  std::string output;
  std::vector<std::pair<int, std::string>> shown;
  int reopened = 0;
  int pass_one_ended = 0;
  bool reopen_succeeds = true;
  int writes_left = -1;  // -1: every write succeeds
  // The record at which reading fails, as a read error does.
  std::size_t fail_at = static_cast<std::size_t>(-1);

 private:
  std::vector<std::string> records_;
  std::size_t next_ = 0;
};

}  // namespace kv::plain
