// Source and result files in DOS text mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Reads a DOS text file record by record.  A record is one line with its
// line end turned into a single line feed, which stays at the end of the
// record; the last line of a file without a line end arrives without one.
// Lines of any length arrive whole.  The data ends at the first ^Z, at the
// physical end of the file, or at a read error.
class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens the file exactly as named; false when it cannot be read.
  bool open(const std::string& path);
  // Reads records from an already open descriptor (which it then owns).
  void attach(int fd);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // Fills `record` with the next record; false once the data has ended.
  bool read_record(std::string& record);
  // Whether the data ended at a read error rather than at its end: a pass
  // that rewrites a file of its own must not take a short read for the end.
  bool read_failed() const { return read_failed_; }
  // The system's reason for the failed open or read (an errno value).
  int error() const { return error_; }

 private:
  // Next byte of the data after the text-mode rules, or -1 at its end.
  int next_byte();
  int peek_raw();
  void take_raw() { ++pos_; }

  int fd_ = -1;
  bool ended_ = false;
  bool read_failed_ = false;
  int error_ = 0;
  char buffer_[65536];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Writes a result file: each line feed becomes CR LF, and `finish` writes
// the end marker after the last record and closes the file.  Every write and
// the close are checked; after a failure `failed()` stays true.
class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Creates the file exactly as named, or empties it; false on failure.
  bool create(const std::string& path);
  // Creates the file only when no file or link of that name exists.
  bool create_new(const std::string& path);
  // Writes to an already open descriptor (which it then owns).
  void attach(int fd);

  // Writes text; false once any write has failed.
  bool write(std::string_view text);
  // Writes the end marker, flushes and closes; false if anything failed.
  bool finish();
  // Flushes and closes without an end marker; false if anything failed.
  bool close();
  bool failed() const { return failed_; }
  // The system's reason for the first failure (an errno value).
  int error() const { return error_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  bool flush();
  void put(char c);

  void fail(int reason);

  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  std::string pending_;
};

// True when both names lead to one existing file (the same name twice, a
// second spelling of its path, or a link to it).
bool same_file(const std::string& a, const std::string& b);

}  // namespace kv
