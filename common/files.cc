#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "common/text.h"

namespace kv {

namespace {

// What the writer gathers before it writes: each write is this size but
// the last.
constexpr std::size_t kFlushSize = 65536;

// How much of a regular file is written before its write-out to the disk
// is started, while the run goes on.  Otherwise all of it waits until the
// rename over an existing result, which has ext4 write it out then: with
// a 42 MB result that wait was a tenth of kv-plain's run.
constexpr off_t kWriteOutStep = off_t{1} << 20;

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

SourceFile::SourceFile(std::size_t block_size)
    : block_size_(block_size > 0 ? block_size : 1) {}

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
  pos_ = len_ = scanned_ = 0;
  data_ended_ = ended_ = read_failed_ = false;
  line_end_chosen_ = false;
  line_end_ = '\n';
  first_line_end_.reset();
  lf_mask_from_ = 0;
}

void SourceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
}

bool SourceFile::read_into(char* at, std::size_t& got) {
  got = 0;
  if (data_ended_ || fd_ < 0) {
    data_ended_ = true;
    return false;
  }
  ssize_t read;
  do {
    read = ::read(fd_, at, block_size_);
  } while (read < 0 && errno == EINTR);
  if (read <= 0) {
    // The end, or a read error, ends the data.
    if (read < 0) {
      read_failed_ = true;
      error_ = errno;
    }
    data_ended_ = true;
    return false;
  }
  got = static_cast<std::size_t>(read);
  // A ^Z is never consumed: nothing after it is ever read.
  const std::size_t marker = find_byte(at, got, kEndMarker);
  if (marker < got) {
    got = marker;
    data_ended_ = true;
  }
  return true;
}

bool SourceFile::read_all(std::string& bytes) {
  bytes.clear();
  if (fd_ < 0) return false;
  std::size_t size = 0;
  for (;;) {
    if (bytes.size() < size + block_size_) bytes.resize(size + block_size_);
    ssize_t got;
    do {
      got = ::read(fd_, bytes.data() + size, block_size_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      read_failed_ = true;
      error_ = errno;
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  data_ended_ = ended_ = true;
  return true;
}

bool SourceFile::read_block() {
  if (data_ended_ || fd_ < 0) {
    data_ended_ = true;
    return false;
  }
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    scanned_ -= pos_;
    pos_ = 0;
    lf_mask_from_ = len_;
  }
  if (buffer_.size() < len_ + block_size_) buffer_.resize(len_ + block_size_);
  std::size_t got;
  if (!read_into(buffer_.data() + len_, got)) return false;
  len_ += got;
  lf_mask_from_ = len_;  // the bytes moved, and more came
  return true;
}

bool SourceFile::at_hand_holds(char byte, std::size_t from) const {
  return find_byte(buffer_.data() + from, len_ - from, byte) < len_ - from;
}

std::optional<LineEnd> first_line_end_of(std::string_view data) {
  const std::size_t lf = data.find('\n');
  if (lf == std::string_view::npos)
    return data.find('\r') == std::string_view::npos
               ? std::nullopt
               : std::optional<LineEnd>(LineEnd::kCr);
  return lf > 0 && data[lf - 1] == '\r' ? LineEnd::kCrLf : LineEnd::kLf;
}

// Whether CRs alone end the lines can be known only at the first LF or at
// the end of the data; a file without LF is read ahead whole.
void SourceFile::choose_line_end() {
  line_end_chosen_ = true;
  std::size_t scanned = pos_;
  while (!at_hand_holds('\n', scanned)) {
    // Reading moves the bytes at hand to the front of the buffer.
    scanned = len_ - pos_;
    if (!read_block()) break;
  }
  first_line_end_ =
      first_line_end_of(std::string_view(buffer_.data() + pos_, len_ - pos_));
  if (first_line_end_ == LineEnd::kCr) line_end_ = '\r';
}

std::optional<LineEnd> SourceFile::first_line_end() {
  if (!line_end_chosen_) choose_line_end();
  return first_line_end_;
}

// Most lines are short, and a search from each line's start costs a
// mispredicted exit per line: the LFs of 64 bytes at a time are marked
// once and taken bit by bit, which takes 3% off kv-plain's run over a
// million lines.  Bytes past the last 64 at hand are searched as before.
std::size_t SourceFile::next_line_feed(std::size_t from) {
  const char* const at = buffer_.data();
  for (;;) {
    if (from >= lf_mask_from_ && from < lf_mask_from_ + 64 &&
        lf_mask_from_ < len_) {
      const std::uint64_t ahead = lf_mask_ >> (from - lf_mask_from_);
      if (ahead != 0)
        return from + static_cast<std::size_t>(__builtin_ctzll(ahead));
      from = lf_mask_from_ + 64;
    }
    if (len_ - from < 64) return from + find_byte(at + from, len_ - from, '\n');
    lf_mask_ = line_feeds_among_64(at + from);
    lf_mask_from_ = from;
  }
}

// The record is taken where it stands: its line end becomes the single LF,
// in place, and a CR right before an LF gives way to it.
bool SourceFile::take_lf_line(std::string_view& record) {
  char* const at = buffer_.data();
  const std::size_t lf = next_line_feed(scanned_);
  if (lf == len_) {
    scanned_ = len_;
    return false;
  }
  std::size_t end = lf + 1;
  if (lf > pos_ && at[lf - 1] == '\r') {
    at[lf - 1] = '\n';
    end = lf;
  }
  record = std::string_view(at + pos_, end - pos_);
  pos_ = scanned_ = lf + 1;
  return true;
}

// A file without LF has been read whole, so a CR last among the bytes at
// hand stands right before the end of the data, and ends no line.
bool SourceFile::take_cr_line(std::string_view& record) {
  char* const at = buffer_.data();
  const std::size_t cr =
      scanned_ + find_byte(at + scanned_, len_ - scanned_, '\r');
  if (cr + 1 >= len_) {
    scanned_ = len_;
    return false;
  }
  at[cr] = '\n';
  record = std::string_view(at + pos_, cr + 1 - pos_);
  pos_ = scanned_ = cr + 1;
  return true;
}

bool SourceFile::take_line(std::string_view& record) {
  return line_end_ == '\r' ? take_cr_line(record) : take_lf_line(record);
}

// The last line arrives without a line end, and a CR right before the end
// of the data is lost.
bool SourceFile::take_rest(std::string_view& record) {
  std::size_t end = len_;
  if (end > pos_ && buffer_[end - 1] == '\r') --end;
  record = std::string_view(buffer_.data() + pos_, end - pos_);
  pos_ = scanned_ = len_;
  ended_ = true;
  return !record.empty();
}

bool SourceFile::read_record(std::string_view& record) {
  record = {};
  if (ended_) return false;
  if (!line_end_chosen_) choose_line_end();
  while (!take_line(record))
    if (!read_block()) return take_rest(record);
  return true;
}

// The bytes go from the file straight into the batch, which cuts them
// into records in place: the reader neither looks for the line ends nor
// copies the records, but for the bytes of the last line, which it
// carries over.
bool SourceFile::read_lines(RecordBatch& batch, std::size_t least,
                            bool& ends_data) {
  assert(lines_end_at_lf());
  ends_data = false;
  if (ended_) return false;
  const std::size_t at_hand = len_ - pos_;
  std::memcpy(batch.room(at_hand), buffer_.data() + pos_, at_hand);
  batch.grown(at_hand);
  pos_ = len_ = scanned_ = 0;
  lf_mask_from_ = 0;
  std::size_t searched = 0;  // the bytes known to hold no LF
  bool holds_lf = false;
  const auto look_for_lf = [&] {
    if (holds_lf) return;
    holds_lf = find_byte(batch.data() + searched, batch.bytes() - searched,
                         '\n') < batch.bytes() - searched;
    searched = batch.bytes();
  };
  look_for_lf();
  while ((batch.bytes() < least || !holds_lf) && !data_ended_) {
    std::size_t got;
    if (!read_into(batch.room(block_size_), got)) break;
    batch.grown(got);
    look_for_lf();
  }
  if (data_ended_) {
    ended_ = ends_data = true;
    return batch.bytes() > 0;
  }
  // The bytes behind the last LF wait in the buffer for the next call.
  const char* const last_lf = static_cast<const char*>(
      ::memrchr(batch.data(), '\n', batch.bytes()));
  const std::size_t whole = static_cast<std::size_t>(last_lf - batch.data()) + 1;
  len_ = batch.bytes() - whole;
  lf_mask_from_ = len_;
  if (buffer_.size() < len_ + block_size_) buffer_.resize(len_ + block_size_);
  std::memcpy(buffer_.data(), batch.data() + whole, len_);
  batch.shrink(whole);
  return true;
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
      path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
  struct stat st;
  regular_file_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  written_ = write_out_started_ = 0;
  if (buffer_.empty()) buffer_.resize(kFlushSize);
  used_ = 0;
}

void ResultFile::set_line_end(LineEnd end) {
  line_end_ = end;
  const std::string_view bytes = line_end_bytes(end);
  line_end_size_ = bytes.size();
  bytes.copy(line_end_bytes_, line_end_size_);
}

void ResultFile::fail(int reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
}

void ResultFile::gather(const char* bytes, std::size_t size) {
  while (size > 0) {
    if (used_ == buffer_.size()) flush();
    const std::size_t part = std::min(size, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes, part);
    used_ += part;
    bytes += part;
    size -= part;
  }
}

bool ResultFile::write(std::string_view text) {
  if (fd_ < 0) fail(EBADF);
  if (failed_) return false;
  for (;;) {
    const std::size_t before = find_byte(text, '\n');
    gather(text.data(), before);
    if (before == text.size()) break;
    gather(line_end_bytes_, line_end_size_);
    text.remove_prefix(before + 1);
  }
  return !failed_;
}

bool ResultFile::write_record(std::string_view record) {
  // Only its last byte may be a line feed.
  assert(record.empty() || record.substr(0, record.size() - 1).find('\n') ==
                               std::string_view::npos);
  if (fd_ < 0) fail(EBADF);
  if (failed_) return false;
  const bool line_end = record.ends_with('\n');
  const std::size_t text = record.size() - (line_end ? 1 : 0);
  if (used_ + text + 2 > buffer_.size()) {
    gather(record.data(), text);
    if (line_end) gather(line_end_bytes_, line_end_size_);
    return !failed_;
  }
  // Every record of a run comes here: one copy into the room at hand, and
  // the line end put behind it, where two appends cost a call each.  Both
  // of its bytes are stored, and those of a line end of one byte count.
  char* const at = buffer_.data() + used_;
  // An empty record's view may hold no pointer, which memcpy must not get.
  if (text > 0) std::memcpy(at, record.data(), text);
  used_ += text;
  if (line_end) {
    at[text] = line_end_bytes_[0];
    at[text + 1] = line_end_bytes_[1];
    used_ += line_end_size_;
  }
  return !failed_;
}

bool ResultFile::write_file_text(std::string_view text) {
  if (fd_ < 0) fail(EBADF);
  if (failed_) return false;
  if (text.size() < buffer_.size()) {
    gather(text.data(), text.size());
    return !failed_;
  }
  // A batch's text, as large as the buffer or more, goes to the file as it
  // stands, without a copy into the buffer.
  flush();
  write_directly(text.data(), text.size());
  return !failed_;
}

void append_file_record(std::string& text, std::string_view record,
                        LineEnd line_end) {
  if (!record.ends_with('\n')) {
    text.append(record);
    return;
  }
  text.append(record.substr(0, record.size() - 1));
  text.append(line_end_bytes(line_end));
}

bool ResultFile::flush() {
  write_directly(buffer_.data(), used_);
  used_ = 0;
  return !failed_;
}

void ResultFile::write_directly(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (!failed_ && done < size) {
    const ssize_t put = ::write(fd_, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      fail(put < 0 ? errno : EIO);
    else
      done += static_cast<std::size_t>(put);
  }
  written_ += static_cast<off_t>(done);
  if (regular_file_ && written_ - write_out_started_ >= kWriteOutStep)
    start_write_out();
}

// Only a head start: the bytes are written either way, so a file system
// that cannot do this is simply not asked again.
void ResultFile::start_write_out() {
  if (::sync_file_range(fd_, write_out_started_, written_ - write_out_started_,
                        SYNC_FILE_RANGE_WRITE) != 0)
    regular_file_ = false;
  write_out_started_ = written_;
}

bool ResultFile::finish() {
  if (fd_ >= 0 && !failed_ && has_end_marker(line_end_)) gather(&kEndMarker, 1);
  return close();
}

bool ResultFile::close() {
  if (fd_ < 0) return !failed_;
  flush();
  if (::close(fd_) != 0) fail(errno);
  fd_ = -1;
  return !failed_;
}

namespace {

FileIdentity identity(const struct stat& st) {
  return {st.st_dev, st.st_ino, static_cast<mode_t>(st.st_mode & S_IFMT)};
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity(st);
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return identity(st);
}

bool same_file(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> ia = identity_of(a);
  const std::optional<FileIdentity> ib = identity_of(b);
  return ia && ib && ia->is_same_file(*ib);
}

}  // namespace kv
