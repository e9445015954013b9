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
// dropped before it: the bytes are the worker's own, in its cache.
void RecordBatch::cut_lines(bool ends_data) {
  char* const at = text_.data();
  const std::size_t held = size_;
  std::size_t from = 0;  // where the next line starts among the bytes held
  std::size_t kept = 0;  // the bytes of the records so far
  const auto keep = [&](std::size_t end) {
    if (kept != from) std::memmove(at + kept, at + from, end - from);
    kept += end - from;
  };
  ends_.clear();
  for_each_line_feed(at, held, [&](std::size_t lf) {
    keep(lf > from && at[lf - 1] == '\r' ? lf - 1 : lf);
    at[kept++] = '\n';
    ends_.push_back(kept);
    from = lf + 1;
  });
  assert(ends_data || from == held);
  if (ends_data && from < held) {
    const std::size_t end = at[held - 1] == '\r' ? held - 1 : held;
    if (end > from) {
      keep(end);
      ends_.push_back(kept);
    }
  }
  size_ = kept;
}

}  // namespace kv
