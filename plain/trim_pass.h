// The trim pass (/T): the screen and file part.  It takes the text of pass
// 2 on its way to the output, in the records that reading the output back
// would give, trims them by the rules of trim_rules.h, and writes the
// result to the output instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/driver.h"
#include "common/whole_file.h"
#include "plain/trim_rules.h"

namespace kv::plain {

class TrimPass {
 public:
  // Draws the pass's screen over rows 1 to 16, with room for a counter of
  // up to `most_records`.  The result goes to `output`, the file `name`.
  TrimPass(Run& run, WholeFile& output, const FileName& name,
           std::uint64_t most_records);

  // Text as pass 2 writes it to the output.
  void write(std::string_view text);
  // One record as pass 2 writes it: its line feed, if it has one, is its
  // last byte.
  void write_record(std::string_view record);
  // The end of pass 2: the last record is trimmed and written.
  void finish();

 private:
  void write_result(std::string_view record);

  Run& run_;
  WholeFile& output_;
  const FileName& name_;
  const LineEnd line_end_;  // the output's, settled once pass 1 has read
  TrimLoop loop_;
  std::string partial_;  // pass 2's text after its last line end
  std::string written_;  // a record written, in the file's form
};

}  // namespace kv::plain
