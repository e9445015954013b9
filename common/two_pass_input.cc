/*
 * Feeds records to a caller from the file or from a copy in memory. open and attach clear the
 * previous input's state through start, then settle in keep_records_ whether the first pass must
 * be saved. read_record takes each record from read_from_file and, when saving, appends it to
 * kept_. start_second_pass either replays kept_ or reopens path_; a replay holds only what the
 * first pass actually read.
 */
#include "common/two_pass_input.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

bool readable_twice(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void TwoPassInput::start(const std::string& path) {
  path_ = path;
  replaying_ = false;
  first_ = true;
  byte_order_mark_ = false;
  line_end_.reset();
  second_pass_ = false;
  first_pass_records_ = 0;
  kept_.clear();
  kept_ends_.clear();
  next_ = 0;
}

void TwoPassInput::attach(int fd) {
  start("-");
  keep_records_ = passes_ == Passes::kTwo;
  file_.attach(fd);
}

bool TwoPassInput::open(const std::string& path) {
  if (path == "-") {
    attach(::dup(STDIN_FILENO));
    return true;
  }
  start(path);
  keep_records_ = passes_ == Passes::kTwo && !readable_twice(path);
  return file_.open(path);
}

bool TwoPassInput::read_from_file(std::string_view& record) {
  if (!file_.read_record(record)) {
    // An empty input tells its line ends here.
    if (first_ && !second_pass_) line_end();
    return false;
  }
  if (first_) {
    first_ = false;
    // The first pass's file decides, should the second find another.
    if (!second_pass_) line_end();
    if (record.starts_with(kByteOrderMark)) {
      byte_order_mark_ = true;
      record.remove_prefix(kByteOrderMark.size());
      // A file holding only the mark holds no record.
      if (record.empty()) return file_.read_record(record);
    }
  }
  return true;
}

bool TwoPassInput::read_record(std::string_view& record) {
  if (replaying_) {
    if (next_ >= kept_ends_.size()) return false;
    // Records lie end to end: with ends 5 and 10, the second one begins at 5 and is 5 bytes long.
    const std::size_t begin = next_ == 0 ? 0 : kept_ends_[next_ - 1];
    record = std::string_view(kept_).substr(begin, kept_ends_[next_++] - begin);
    return true;
  }
  if (!read_from_file(record)) return false;
  if (keep_records_) {
    // The mark is already off here, so a replay has none to remove.
    kept_.append(record);
    kept_ends_.push_back(kept_.size());
  }
  if (!second_pass_) ++first_pass_records_;
  return true;
}

bool TwoPassInput::read_record(std::string& record) {
  std::string_view taken;
  const bool read = read_record(taken);
  record.assign(taken);
  return read;
}

LineEnd TwoPassInput::line_end() {
  // Kept once found, so a reopened file with other line ends cannot change the answer.
  if (!line_end_) line_end_ = file_.first_line_end().value_or(LineEnd::kCrLf);
  return *line_end_;
}

bool TwoPassInput::read_failed() const {
  return !replaying_ && file_.read_failed();
}

bool TwoPassInput::start_second_pass() {
  file_.close();
  second_pass_ = true;
  if (keep_records_) {
    replaying_ = true;
    next_ = 0;
    return true;
  }
  // A reopened file begins with its mark again, which must come off again.
  first_ = true;
  return file_.open(path_);
}

}  // namespace kv
