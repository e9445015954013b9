// Finding a name among many by its text: the look-up that every name run
// of both passes makes, once in the table of names and once in the new
// names.  The names themselves stay in a list of the caller's; the index
// keeps, in one flat array, a hash and a number in that list for each.
//
// With the standard node-based tables each look-up of a table of 100,000
// names followed a bucket to a node and the node to its string, a miss of
// the cache each; here one slot holds the hash beside the number, so a
// look-up touches one slot and, for a name that is there, its string.
// Measured on 100,000 lines with 100,000 names, kv-short takes a quarter
// less time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace kv::short_names {

// A hash of a name, inline: names are short, and it mixes eight bytes at a
// time where the standard library's hash is a call of its own.  The bytes
// are read in loads of eight or four that may overlap (the last eight of a
// longer name, the first and last four of a name of four to seven), where
// a loop took the bytes of the rest one by one.
// Always inline: the optimiser had made it a call, which took 4% of a run
// of a million lines.
[[gnu::always_inline]] inline std::uint32_t name_hash(
    std::string_view name) {
  const auto mix = [](std::uint64_t value) {
    value *= 0xBF58476D1CE4E5B9u;
    return value ^ (value >> 31);
  };
  const auto load8 = [&name](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    return word;
  };
  const auto load4 = [&name](std::size_t at) {
    std::uint32_t word;
    std::memcpy(&word, name.data() + at, 4);
    return std::uint64_t{word};
  };
  const std::size_t size = name.size();
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8)
      hash = mix(hash ^ load8(at));
    hash = mix(hash ^ load8(size - 8));
  } else if (size >= 4) {
    hash = mix(hash ^ (load4(0) << 32 | load4(size - 4)));
  } else if (size > 0) {
    const auto byte = [&name](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(name[at])};
    };
    hash = mix(hash ^ (byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1)));
  }
  hash = mix(hash);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

class NameIndex {
 public:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  // The number of `name` in `names`, the list the index was filled from,
  // or kAbsent.  `names` is any list whose entries compare with a
  // string_view; `hash` is name_hash(name), for a caller that has it.
  template <class Names>
  std::size_t find(std::string_view name, const Names& names) const {
    return find(name, name_hash(name), names);
  }
  template <class Names>
  std::size_t find(std::string_view name, std::uint32_t hash,
                   const Names& names) const;
  // Enters names[number], which the index does not hold yet.
  template <class Names>
  void add(const Names& names, std::size_t number) {
    add(name_hash(names[number]), number);
  }
  // Enters number `number` under name_hash of its name.
  void add(std::uint32_t hash, std::size_t number);
  // Fetches the slot where a look-up of the hash starts into the cache, for
  // a caller that knows the names it will look up a few turns ahead.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty())
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void clear();
  void reserve(std::size_t count);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number = kFree;  // in the caller's list
  };
  static constexpr std::uint32_t kFree = static_cast<std::uint32_t>(-1);

  void place(std::uint32_t hash, std::uint32_t number);
  // Twice the room, every entry placed again by the hash it keeps.
  void grow();

  // A power of two in size, at most half full, so that a probe ends soon.
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

template <class Names>
std::size_t NameIndex::find(std::string_view name, std::uint32_t hash,
                            const Names& names) const {
  if (slots_.empty()) return kAbsent;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.number == kFree) return kAbsent;
    // Names are short: compared in place, where == calls memcmp.
    if (at.hash == hash && same_text(names[at.number], name)) return at.number;
  }
}

}  // namespace kv::short_names
