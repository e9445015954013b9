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

namespace kv::short_names {

// A hash of a name, inline: names are short, and it mixes eight bytes at a
// time where the standard library's hash is a call of its own.
inline std::uint32_t name_hash(std::string_view name) {
  const auto mix = [](std::uint64_t value) {
    value *= 0xBF58476D1CE4E5B9u;
    return value ^ (value >> 31);
  };
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = mix(hash ^ word);
  }
  if (at < name.size()) {
    // Byte by byte: a copy of a length not known in advance is a call.
    std::uint64_t tail = 0;
    for (; at < name.size(); ++at)
      tail = tail << 8 | static_cast<unsigned char>(name[at]);
    hash = mix(hash ^ tail);
  }
  hash = mix(hash);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

class NameIndex {
 public:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  // The number of `name` in `names`, the list the index was filled from,
  // or kAbsent.
  std::size_t find(std::string_view name,
                   const std::vector<std::string>& names) const;
  // Enters names[number], which the index does not hold yet.
  void add(const std::vector<std::string>& names, std::size_t number);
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

}  // namespace kv::short_names
