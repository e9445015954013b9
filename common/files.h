// Source and result files: DOS text records in, and results written with
// the line ends of their input.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_batch.h"

namespace kv {

// How the lines of a text end: CR LF, as DOS and the interpreter write
// them; LF alone, as Linux does; or CR alone.  A result takes the line
// ends of its input, so that a Linux file stays one (and a diff of it
// shows the lines that changed) and a DOS file stays one.
enum class LineEnd : unsigned char { kCrLf, kLf, kCr };

// The bytes that end a line.
constexpr std::string_view line_end_bytes(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kCrLf:
      break;
  }
  return "\r\n";
}

// Whether a result with these line ends carries the end marker behind its
// last record, as DOS text files do; a Linux text file has none.
constexpr bool has_end_marker(LineEnd end) { return end != LineEnd::kLf; }

// How the first line of `data`, held whole, ends, by the rule that
// SourceFile::first_line_end reads a file by: at the first LF, CR LF when a
// CR stands right before it, otherwise LF; in data without an LF, CR when
// it holds one; none when no line of it ends.
std::optional<LineEnd> first_line_end_of(std::string_view data);

// Reads a DOS text file record by record.  A record is one line with its
// line end turned into a single line feed, which stays at the end of the
// record; the last line of a file without a line end arrives without one.
// Lines of any length arrive whole.  The data ends at the first ^Z, at the
// physical end of the file, or at a read error.
//
// A line ends at LF, and a CR right before it is dropped; any other CR is
// part of the line.  A file whose data holds CRs but no LF at all ends its
// lines with CR alone.  In both, a CR right before the end of the data is
// lost.
class SourceFile {
 public:
  static constexpr std::size_t kBlockSize = 65536;

  // `block_size`: how much each read asks for.  Only tests choose it, to
  // make records and line ends straddle blocks.
  explicit SourceFile(std::size_t block_size = kBlockSize);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens the file exactly as named; false when it cannot be read.
  bool open(const std::string& path);
  // Reads records from an already open descriptor (which it then owns).
  void attach(int fd);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next record, in the reader's own buffer: valid until the next read
  // or close.  False once the data has ended.
  bool read_record(std::string_view& record);
  // Whether the records from here on may be read as the bytes of whole
  // lines (read_lines): their lines end at LF, which is known once the
  // first record has been read.
  bool lines_end_at_lf() const {
    return line_end_chosen_ && line_end_ == '\n';
  }
  // How the data's first line ends: at its first LF, CR LF when a CR
  // stands right before it, otherwise LF; in data without an LF, CR when
  // it holds one.  None when no line of the data ends.  Before the first
  // record is read, the data is read ahead to tell.
  std::optional<LineEnd> first_line_end();
  // For a pass that cuts the records in its batches: puts the bytes of
  // whole lines into `batch`, behind those it holds, as the file holds
  // them (RecordBatch::cut_lines makes the records): the bytes at hand,
  // then blocks read until the batch holds `least` bytes and an LF.  The
  // bytes behind the last LF stay for the next call, unless the data has
  // ended there: then `ends_data` is set.  False, with nothing put, once
  // every record has been delivered.  Only for lines that end at LF.
  bool read_lines(RecordBatch& batch, std::size_t least, bool& ends_data);
  // Every byte of a file of which no record has been read, as it is: no
  // ^Z ends it and no line end is taken for one, as a program saved in the
  // interpreter's tokenized form needs.  False, with `error` set, at a read
  // error.
  bool read_all(std::string& bytes);
  // Whether the data ended at a read error rather than at its end: a pass
  // that rewrites a file of its own must not take a short read for the end.
  bool read_failed() const { return read_failed_; }
  // The system's reason for the failed open or read (an errno value).
  int error() const { return error_; }

 private:
  // Reads one more block behind the bytes not taken yet; false once the
  // data has ended.
  bool read_block();
  // Reads up to one block to `at`; `got`: how many bytes came, up to a
  // ^Z.  False when nothing came: the data has ended.
  bool read_into(char* at, std::size_t& got);
  // Reads ahead to the first LF, or to the end of the data, to learn which
  // byte ends the lines.
  void choose_line_end();
  // Whether the bytes at hand from `from` on hold `byte`.
  bool at_hand_holds(char byte, std::size_t from) const;
  // Takes the bytes at hand up to the next line end as the record; false
  // when they hold no line end yet.
  bool take_line(std::string_view& record);
  bool take_lf_line(std::string_view& record);
  // Position of the first LF at or after `from` among the bytes at hand,
  // `len_` when there is none.
  std::size_t next_line_feed(std::size_t from);
  bool take_cr_line(std::string_view& record);
  // The last record, the bytes at hand when the data has ended.
  bool take_rest(std::string_view& record);

  int fd_ = -1;
  std::size_t block_size_;
  // The bytes read and not taken yet are buffer_[pos_, len_); those before
  // scanned_ hold no line end.
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t scanned_ = 0;
  bool data_ended_ = false;  // nothing more to read: end, ^Z or error
  bool ended_ = false;       // every record has been delivered
  bool read_failed_ = false;
  int error_ = 0;
  bool line_end_chosen_ = false;
  char line_end_ = '\n';
  std::optional<LineEnd> first_line_end_;
  // The LFs among the 64 bytes at hand from buffer_[lf_mask_from_] on, one
  // bit each (bit i for byte lf_mask_from_ + i); lf_mask_from_ is `len_`
  // when no such mask is kept.
  std::uint64_t lf_mask_ = 0;
  std::size_t lf_mask_from_ = 0;
};

// Writes a result file: each line feed becomes the file's line end (CR LF
// unless it is given another), and `finish` writes the end marker after
// the last record, where those line ends have one, and closes the file.
// Every write and the close are checked; after a failure `failed()` stays
// true.
class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Creates the file exactly as named, or empties it; false on failure.
  bool create(const std::string& path);
  // Creates the file only when no file or link of that name exists, open
  // for reading too (a temporary file, which is read back).
  bool create_new(const std::string& path);
  // Writes to an already open descriptor (which it then owns).
  void attach(int fd);

  // The line ends written from now on, and whether `finish` writes the end
  // marker.
  void set_line_end(LineEnd end);
  LineEnd line_end() const { return line_end_; }

  // Writes text; false once any write has failed.
  bool write(std::string_view text);
  // Writes one record, text whose only line feed, if it has one, is its
  // last byte, as every record read is: no search for line feeds.
  bool write_record(std::string_view record);
  // Writes text that is in the file's form already, its line ends the
  // file's (made by append_file_record for a batch of records), as it is.
  bool write_file_text(std::string_view text);
  // Writes the end marker (where the line ends have one), flushes and
  // closes; false if anything failed.
  bool finish();
  // Flushes and closes without an end marker; false if anything failed.
  bool close();
  bool failed() const { return failed_; }
  // The system's reason for the first failure (an errno value).
  int error() const { return error_; }
  bool is_open() const { return fd_ >= 0; }
  // The open file's descriptor (-1 when none), for a caller that keeps a
  // copy of its own past the close.
  int descriptor() const { return fd_; }

 private:
  bool flush();
  // Writes the bytes to the file now, unless a write has failed.
  void write_directly(const char* bytes, std::size_t size);
  void start_write_out();
  void fail(int reason);
  // Copies bytes into the buffer, writing it out whenever it is full.
  void gather(const char* bytes, std::size_t size);

  int fd_ = -1;
  LineEnd line_end_ = LineEnd::kCrLf;
  // Its bytes, and room for two, so that a record's copy puts them behind
  // it in one store whatever their number.
  char line_end_bytes_[2] = {'\r', '\n'};
  std::size_t line_end_size_ = 2;
  bool failed_ = false;
  int error_ = 0;
  // The bytes not written yet are buffer_[0, used_).
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  // For a regular file: the bytes written, and those whose write-out to the
  // disk has been started.
  bool regular_file_ = false;
  off_t written_ = 0;
  off_t write_out_started_ = 0;
};

// Appends one record to `text` as ResultFile::write_record writes it into
// a file with those line ends: its line feed, if it has one, becomes the
// line end.
void append_file_record(std::string& text, std::string_view record,
                        LineEnd line_end);

// Which file a name or an open descriptor leads to.  Two are one file when
// they are on one device under one inode, whatever their names.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t type = 0;  // the S_IFMT bits: S_IFREG, S_IFCHR, ...
  bool is_same_file(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The file a name leads to (through links); nothing when there is none.
std::optional<FileIdentity> identity_of(const std::string& path);
// The file an open descriptor is; nothing when it is not open.
std::optional<FileIdentity> identity_of_descriptor(int fd);

// True when both names lead to one existing file (the same name twice, a
// second spelling of its path, or a link to it).
bool same_file(const std::string& a, const std::string& b);

}  // namespace kv
