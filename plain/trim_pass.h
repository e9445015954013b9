// The trim pass (/T): the screen and file part.  It takes the text of pass
// 2 on its way to the output, in the records that reading the output back
// would give, trims them by the rules of trim_rules.h, and writes the
// result in place of the output, whole: through a temporary file beside it
// that replaces it at the end.
#pragma once

#include <string>
#include <string_view>

#include "common/driver.h"
#include "common/whole_file.h"
#include "plain/trim_rules.h"

namespace kv::plain {

// The temporary file's name, in the output's directory.
inline constexpr char kTemporaryName[] = "$$kvplan.$$$";

class TrimPass {
 public:
  // Draws the pass's screen over rows 1 to 16 and creates the temporary
  // file; on failure reports on row 25 and ends the run.
  TrimPass(Run& run, const FileName& output);

  // Text as pass 2 writes it to the output.
  void write(std::string_view text);
  // The end of pass 2: the last record is trimmed and the result takes the
  // output's place.
  void finish();

 private:
  void take_record(std::string record);
  void write_result(std::string_view record);
  [[noreturn]] void fail_to_write();

  Run& run_;
  const FileName& output_;
  WholeFile result_{kTemporaryName};
  TrimLoop loop_;
  std::string partial_;  // pass 2's text after its last line end
};

}  // namespace kv::plain
