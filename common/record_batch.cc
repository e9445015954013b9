#include "common/record_batch.h"

#include <cassert>
#include <cstring>

#include "common/text.h"

namespace kv {

namespace {

// Calls `take(at)` for the position of each LF among the `size` bytes at
// `at`, in order.  `take` may change the bytes before the LF it is given.
template <class Take>
void for_each_line_feed(const char* at, std::size_t size, Take&& take) {
  std::size_t base = 0;
  for (; base + 64 <= size; base += 64)
    for (std::uint64_t mask = line_feeds_among_64(at + base); mask != 0;
         mask &= mask - 1)
      take(base + static_cast<std::size_t>(__builtin_ctzll(mask)));
  for (; base < size; ++base)
    if (at[base] == '\n') take(base);
}

}  // namespace

// The records are put together in place, each moved down over the CRs
// dropped before it, while the bytes are still in the cache.
void RecordBatch::cut_lines(bool ends_data) {
  char* const at = text_.data();
  const std::size_t held = size_;
  std::size_t from = 0;  // where the next line starts among the bytes held
  std::size_t kept = 0;  // the bytes of the records so far
  const auto keep = [&](std::string_view record) {
    if (kept != from) std::memmove(at + kept, record.data(), record.size());
    kept += record.size();
    ends_.push_back(kept);
  };
  ends_.clear();
  for_each_line_feed(at, held, [&](std::size_t lf) {
    keep(line_record(at, from, lf));
    from = lf + 1;
  });
  assert(ends_data || from == held);
  if (ends_data && from < held) {
    const std::string_view rest = last_record(at, from, held);
    if (!rest.empty()) keep(rest);
  }
  size_ = kept;
}

}  // namespace kv
