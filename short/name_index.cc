/*
 * Open-addressing hash table with linear probing: adding makes room first, then places the entry,
 * and growing places the old entries again by their stored hashes.
 */
#include "short/name_index.h"

#include <utility>

namespace kv::short_names {

namespace {

constexpr std::size_t kFirstRoom = 64;

}  // namespace

void NameIndex::add(std::uint32_t hash, std::size_t number) {
  // With 64 slots the 33rd entry doubles the table; the free slots this leaves end each probe.
  if (2 * (count_ + 1) > slots_.size()) grow();
  place(hash, static_cast<std::uint32_t>(number));
  ++count_;
}

void NameIndex::clear() {
  slots_.clear();
  count_ = 0;
}

void NameIndex::reserve(std::size_t count) {
  while (2 * count > slots_.size()) grow();
}

void NameIndex::place(std::uint32_t hash, std::uint32_t number) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].number != kFree) slot = (slot + 1) & mask;
  slots_[slot] = {hash, number};
}

void NameIndex::grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstRoom : 2 * slots_.size());
  // Swapped first, because place() works on slots_ and its new mask.
  old.swap(slots_);
  for (const Slot& entry : old)
    if (entry.number != kFree) place(entry.hash, entry.number);
}

}  // namespace kv::short_names
