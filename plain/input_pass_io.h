// Where the passes read a program read twice (TwoPassInput): its records
// one by one, and the bytes of whole lines where it gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/record_batch.h"
#include "common/two_pass_input.h"
#include "plain/passes.h"

namespace kv::plain {

class InputPassIo : public PassIo {
 public:
  // Only the input is kept here: a class that owns it may pass it before
  // it is made.
  explicit InputPassIo(TwoPassInput& input) : input_(input) {}

  bool read_record(std::string_view& record) override {
    return input_.read_record(record);
  }
  bool read_failed() const override { return input_.read_failed(); }
  bool reopen_input() override { return input_.start_second_pass(); }
  bool reads_lines() const override { return input_.reads_lines(); }
  bool read_lines(RecordBatch& batch, std::size_t least,
                  bool& ends_data) override {
    return input_.read_lines(batch, least, ends_data);
  }
  void count_records(std::uint64_t records) override {
    input_.count_records(records);
  }

 protected:
  TwoPassInput& input() { return input_; }
  const TwoPassInput& input() const { return input_; }

 private:
  TwoPassInput& input_;
};

}  // namespace kv::plain
