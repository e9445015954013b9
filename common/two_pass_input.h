// The input of a program that reads it twice, once to learn and once to
// write.  A regular file is simply opened again for the second pass.
// Anything else (a pipe, a FIFO, a terminal) can be read only once: opening
// it again would give the second pass nothing, or wait for a writer that
// never comes, so the first pass keeps its records for the second.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/files.h"

namespace kv {

class TwoPassInput {
 public:
  // Opens the file exactly as named; false when it cannot be read.
  bool open(const std::string& path);
  // The next record of the pass in hand; false at the end of its data.
  bool read_record(std::string& record);
  // Whether the pass in hand ended at a read error rather than at the end.
  bool read_failed() const;
  // Ends the first pass and starts the second; false when the file cannot
  // be opened again.
  bool start_second_pass();
  void close() { file_.close(); }

 private:
  std::string path_;
  SourceFile file_;
  bool keep_records_ = false;
  bool replaying_ = false;
  std::vector<std::string> kept_;
  std::size_t next_ = 0;
};

}  // namespace kv
