#include "common/two_pass_input.h"

#include <sys/stat.h>

namespace kv {

namespace {

bool readable_twice(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool TwoPassInput::open(const std::string& path) {
  path_ = path;
  keep_records_ = !readable_twice(path);
  replaying_ = false;
  kept_.clear();
  next_ = 0;
  return file_.open(path);
}

bool TwoPassInput::read_record(std::string& record) {
  if (replaying_) {
    if (next_ >= kept_.size()) return false;
    record = kept_[next_++];
    return true;
  }
  if (!file_.read_record(record)) return false;
  if (keep_records_) kept_.push_back(record);
  return true;
}

bool TwoPassInput::read_failed() const {
  return !replaying_ && file_.read_failed();
}

bool TwoPassInput::start_second_pass() {
  file_.close();
  if (keep_records_) {
    replaying_ = true;
    next_ = 0;
    return true;
  }
  return file_.open(path_);
}

}  // namespace kv
