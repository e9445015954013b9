// Natural numbers of any size, with the few operations that exact decimal
// printing of binary fractions needs: products with powers of two and ten,
// shifts, comparison and rounding bits.  The numbers printed have at most a
// few hundred bits, so plain schoolbook arithmetic on 32-bit limbs serves.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace kv::list {

class Natural {
 public:
  Natural() = default;
  explicit Natural(std::uint64_t value);
  static Natural power_of_ten(int exponent);  // exponent >= 0

  Natural& operator+=(std::uint64_t value);
  Natural& operator*=(std::uint32_t factor);
  friend Natural operator*(const Natural& a, const Natural& b);
  Natural& operator<<=(int bits);
  // Drops the bits shifted out.
  Natural& operator>>=(int bits);

  // 0 for zero; otherwise the position of the highest set bit plus one.
  int bit_length() const;
  bool bit(int position) const;
  // The value, which must fit in 64 bits.
  std::uint64_t to_uint64() const;

  friend std::strong_ordering operator<=>(const Natural& a, const Natural& b);
  friend bool operator==(const Natural& a, const Natural& b) = default;

 private:
  void trim();
  std::vector<std::uint32_t> limbs_;  // least significant first, no high 0s
};

}  // namespace kv::list
