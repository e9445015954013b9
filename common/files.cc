#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/text.h"

namespace kv {

namespace {

int open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // A directory opens but yields only read errors, which would pass for an
  // empty program; refuse it here instead.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = reason;
    return -1;
  }
  return fd;
}

}  // namespace

SourceFile::~SourceFile() { close(); }

bool SourceFile::open(const std::string& path) {
  close();
  const int fd = open_for_reading(path);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  attach(fd);
  return true;
}

void SourceFile::attach(int fd) {
  close();
  fd_ = fd;
  ended_ = false;
  read_failed_ = false;
  pos_ = len_ = 0;
}

void SourceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
}

int SourceFile::peek_raw() {
  if (pos_ == len_) {
    if (fd_ < 0) return -1;
    ssize_t got;
    do {
      got = ::read(fd_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      read_failed_ = true;
      error_ = errno;
    }
    if (got <= 0) return -1;  // the end, or a read error, ends the data
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

int SourceFile::next_byte() {
  if (ended_) return -1;
  const int c = peek_raw();
  // A ^Z is never consumed: every later read meets it again.
  if (c < 0 || c == kEndMarker) {
    ended_ = true;
    return -1;
  }
  take_raw();
  if (c != '\r') return c;
  const int after = peek_raw();
  if (after == '\n') {
    take_raw();
    return '\n';
  }
  if (after < 0 || after == kEndMarker) {
    ended_ = true;  // a CR right before the end of the data is lost
    return -1;
  }
  return '\r';  // the byte after it is read next
}

bool SourceFile::read_record(std::string& record) {
  record.clear();
  for (int c = next_byte(); c >= 0; c = next_byte()) {
    record += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !record.empty();
}

// What was written so far stays on disk when a run ends early.
ResultFile::~ResultFile() { close(); }

bool ResultFile::create(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  attach(fd);
  return true;
}

bool ResultFile::create_new(const std::string& path) {
  const int fd = ::open(
      path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  attach(fd);
  return true;
}

void ResultFile::attach(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  failed_ = false;
  error_ = 0;
  pending_.clear();
}

void ResultFile::put(char c) {
  if (c == '\n') pending_ += '\r';
  pending_ += c;
}

void ResultFile::fail(int reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
}

bool ResultFile::write(std::string_view text) {
  if (fd_ < 0) fail(EBADF);
  if (failed_) return false;
  for (char c : text) put(c);
  if (pending_.size() >= 65536) flush();
  return !failed_;
}

bool ResultFile::flush() {
  std::size_t done = 0;
  while (!failed_ && done < pending_.size()) {
    const ssize_t put =
        ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      fail(put < 0 ? errno : EIO);
    else
      done += static_cast<std::size_t>(put);
  }
  pending_.clear();
  return !failed_;
}

bool ResultFile::finish() {
  if (fd_ >= 0 && !failed_) pending_ += kEndMarker;
  return close();
}

bool ResultFile::close() {
  if (fd_ < 0) return !failed_;
  flush();
  if (::close(fd_) != 0) fail(errno);
  fd_ = -1;
  return !failed_;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kv
