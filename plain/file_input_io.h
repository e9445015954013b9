// A file in, text out in memory: how the tests drive the passes over a
// file as the driver does, through TwoPassInput, with whole lines where
// the file gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/two_pass_input.h"
#include "plain/input_pass_io.h"

namespace kv::plain {

class FileInputIo : public InputPassIo {
 public:
  // Reads `path`, `block_size` bytes at a time; `file_text`: the output
  // takes the text of many records in the file's form, as a result file
  // does, with the line ends of the file read.  False from `opened` when
  // the file cannot be read.
  FileInputIo(const std::string& path, std::size_t block_size, bool file_text)
      : InputPassIo(file_),
        file_(TwoPassInput::Passes::kTwo, block_size),
        file_text_(file_text) {
    opened_ = file_.open(path);
  }

  bool opened() const { return opened_; }
  // Called before the file is opened again for pass 2: a test may write
  // it anew there.
  std::function<void()> before_reopen;

  bool reopen_input() override {
    ++reopened;
    if (before_reopen) before_reopen();
    return InputPassIo::reopen_input();
  }
  bool write(std::string_view record) override {
    if (file_text_) {
      append_file_record(output, record, file_.line_end());
    } else {
      output += record;
    }
    return true;
  }
  bool takes_file_text() const override { return file_text_; }
  LineEnd line_end() override { return file_.line_end(); }
  bool write_file_text(std::string_view text) override {
    output += text;
    return true;
  }
  void show_field(int pass, std::string_view field) override {
    shown.emplace_back(pass, std::string(field));
  }
  void end_pass_one() override { ++pass_one_ended; }

  // How many records pass 1 read, as the trim pass learns it.
  std::uint64_t most_records() const { return file_.most_records(); }

  std::string output;
  std::vector<std::pair<int, std::string>> shown;
  int pass_one_ended = 0;
  int reopened = 0;

 private:
  TwoPassInput file_;
  const bool file_text_;
  bool opened_ = false;
};

}  // namespace kv::plain
