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

  bool read_record(std::string& record) override {
    if (next_ >= records_.size()) return false;
    record = records_[next_++];
    return true;
  }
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

 private:
  std::vector<std::string> records_;
  std::size_t next_ = 0;
};

}  // namespace kv::plain
