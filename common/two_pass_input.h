// The input of a program, read in one pass or in two (once to learn and
// once to write).  A regular file is simply opened again for the second
// pass.  Anything else (a pipe, a FIFO, a terminal, standard input) can be
// read only once: opening it again would give the second pass nothing, or
// wait for a writer that never comes, so the first pass keeps its records
// for the second.
//
// A UTF-8 byte-order mark in front of the first record is no part of the
// program: it would hide the first line's number.  It is taken off, and the
// caller can write it back in front of its result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace kv {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class TwoPassInput {
 public:
  enum class Passes { kOne, kTwo };
  // `block_size`: how much each read of the file asks for; only tests
  // choose it (SourceFile).
  explicit TwoPassInput(Passes passes = Passes::kTwo,
                        std::size_t block_size = SourceFile::kBlockSize)
      : passes_(passes), file_(block_size) {}

  // Opens the file exactly as named, "-" for standard input; false (with
  // `error` set) when it cannot be read.
  bool open(const std::string& path);
  // Reads an already open descriptor (which it then owns), as it reads
  // standard input: once.
  void attach(int fd);
  // The next record of the pass in hand, valid until the next read; false
  // at the end of its data.
  bool read_record(std::string_view& record);
  // The same, copied into `record`.
  bool read_record(std::string& record);
  // Whether the rest of the pass in hand can be read in whole lines
  // (read_lines): from the file itself, neither kept nor replayed, once
  // its first record has been read and its lines are known to end at LF.
  bool reads_lines() const {
    return !replaying_ && !keep_records_ && !first_ && file_.lines_end_at_lf();
  }
  // The bytes of whole lines, as SourceFile::read_lines puts them.
  bool read_lines(RecordBatch& batch, std::size_t least, bool& ends_data) {
    return file_.read_lines(batch, least, ends_data);
  }
  // The records cut from the lines read: the first pass counts
  // them among its own.
  void count_records(std::uint64_t records) {
    if (!second_pass_) first_pass_records_ += records;
  }
  // Whether the pass in hand ended at a read error rather than at the end.
  bool read_failed() const;
  int error() const { return file_.error(); }
  // How many records the first pass read: as many as the second will.
  std::uint64_t most_records() const { return first_pass_records_; }
  // How the input's lines end, as its first line ends in the first pass
  // (SourceFile::first_line_end): what its results take.  CR LF, as ever,
  // when no line ends.  Asked before the first record, it reads ahead.
  LineEnd line_end();
  // How the input's first line ends, none when no line ends
  // (SourceFile::first_line_end): for a reader whose report has rules of
  // its own for an input without line ends.
  std::optional<LineEnd> first_line_end() { return file_.first_line_end(); }
  // Whether the first record began with a byte-order mark.
  bool had_byte_order_mark() const { return byte_order_mark_; }
  // Ends the first pass and starts the second; false when the file cannot
  // be opened again.
  bool start_second_pass();
  void close() { file_.close(); }

 private:
  // Forgets what an earlier input left.
  void start(const std::string& path);
  bool read_from_file(std::string_view& record);

  Passes passes_;
  std::string path_;
  SourceFile file_;
  bool keep_records_ = false;
  bool replaying_ = false;
  bool second_pass_ = false;
  bool first_ = true;
  bool byte_order_mark_ = false;
  std::optional<LineEnd> line_end_;
  std::uint64_t first_pass_records_ = 0;
  // The records kept for the second pass, one after the other, and where
  // each one ends.
  std::string kept_;
  std::vector<std::size_t> kept_ends_;
  std::size_t next_ = 0;
};

}  // namespace kv
