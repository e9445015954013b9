// kv-plain's trim loop with its records trimmed in batches by workers, on
// any text.  The first byte chooses the batch's records (1 to 8) and the
// workers (0 to 3), small enough that held comment lines, their followers
// and empty records fall on every side of a batch's end; the rest is the
// text as pass 2 would write it.  The promise: the same text, and the
// same count, as the loop over one record after another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "fuzz/fuzz_support.h"
#include "plain/trim_batches.h"
#include "plain/trim_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kv::plain;
  if (size == 0) return 0;
  const TrimBatching batching{static_cast<std::size_t>(data[0] % 8 + 1),
                              static_cast<std::size_t>(data[0] / 8 % 4)};
  const std::vector<std::string> records =
      kv::fuzz::split_records(kv::fuzz::text_of(data + 1, size - 1));
  int alone_counted = 0, batched_counted = 0;
  std::string alone;
  for (const std::string& record : trim_records(records, &alone_counted))
    kv::append_file_record(alone, record, kv::LineEnd::kCrLf);
  const std::string batched = trimmed_text(records, batching, &batched_counted);
  kv::fuzz::expect(batched == alone,
                   "batches trim to the records of the loop alone",
                   kv::fuzz::joined(records));
  kv::fuzz::expect(batched_counted == alone_counted,
                   "batches count the records of the loop alone",
                   kv::fuzz::joined(records));
  return 0;
}
