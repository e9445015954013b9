#include "short/name_index.h"

#include <utility>

#include "common/text.h"

namespace kv::short_names {

namespace {

constexpr std::size_t kFirstRoom = 64;

}  // namespace

std::size_t NameIndex::find(std::string_view name,
                            const std::vector<std::string>& names) const {
  if (slots_.empty()) return kAbsent;
  const std::uint32_t hash = name_hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.number == kFree) return kAbsent;
    // Names are short: compared in place, where == calls memcmp.
    if (at.hash == hash && same_text(names[at.number], name)) return at.number;
  }
}

void NameIndex::add(const std::vector<std::string>& names,
                    std::size_t number) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  place(name_hash(names[number]), static_cast<std::uint32_t>(number));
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
  old.swap(slots_);
  for (const Slot& entry : old)
    if (entry.number != kFree) place(entry.hash, entry.number);
}

}  // namespace kv::short_names
