/*
 * Arithmetic on whole numbers held in 32-bit limbs, with 64-bit intermediates carrying from one
 * limb to the next. Zero is the empty vector, and a nonzero number ends in a nonzero limb. Bit
 * length and both comparisons rely on that form, so an operation that could leave a zero limb on
 * top trims it before returning.
 */
#include "list/natural.h"

#include <algorithm>
#include <cassert>

namespace kv::list {

Natural::Natural(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

Natural Natural::power_of_ten(int exponent) {
  assert(exponent >= 0);
  Natural result(1);
  // 10^9 is the largest power of ten that fits a 32-bit factor; 10^30 takes three of these steps
  // and three by 10.
  for (; exponent >= 9; exponent -= 9) result *= 1'000'000'000u;
  for (; exponent > 0; --exponent) result *= 10u;
  return result;
}

void Natural::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

Natural& Natural::operator+=(std::uint64_t value) {
  std::size_t i = 0;
  // Runs until neither value nor a carry is left, so a limb appended last is nonzero and needs no
  // trim.
  while (value != 0) {
    if (i == limbs_.size()) limbs_.push_back(0);
    const std::uint64_t sum = std::uint64_t{limbs_[i]} + (value & 0xFFFFFFFFu);
    limbs_[i] = static_cast<std::uint32_t>(sum);
    value = (value >> 32) + (sum >> 32);
    ++i;
  }
  return *this;
}

Natural& Natural::operator*=(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // Only a factor of 0 leaves zero limbs on top.
  trim();
  return *this;
}

Natural operator*(const Natural& a, const Natural& b) {
  Natural product;
  if (a.limbs_.empty() || b.limbs_.empty()) return product;
  product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      // At most (2^32-1)^2 + 2(2^32-1) = 2^64-1, so the sum cannot overflow.
      const std::uint64_t sum = std::uint64_t{a.limbs_[i]} * b.limbs_[j] +
                                product.limbs_[i + j] + carry;
      product.limbs_[i + j] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    // Earlier rows reach no further than limb i + b.limbs_.size() - 1, so this one is still 0 and
    // can be assigned.
    product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
  }
  product.trim();
  return product;
}

Natural& Natural::operator<<=(int bits) {
  assert(bits >= 0);
  // Zero must stay empty; the insert below would give it zero limbs.
  if (limbs_.empty() || bits == 0) return *this;
  const std::size_t limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  // Shifting a 32-bit limb by 32 is undefined, so a move by whole limbs skips this loop.
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), limbs, 0);
  return *this;
}

Natural& Natural::operator>>=(int bits) {
  assert(bits >= 0);
  const std::size_t limbs = static_cast<std::size_t>(bits / 32);
  if (limbs >= limbs_.size()) {
    limbs_.clear();
    return *this;
  }
  limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<long>(limbs));
  const int rest = bits % 32;
  if (rest != 0) {
    // Going upwards, limbs_[i + 1] is still unshifted when its low bits are taken.
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high =
          i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - rest) : 0;
      limbs_[i] = (limbs_[i] >> rest) | high;
    }
  }
  trim();
  return *this;
}

int Natural::bit_length() const {
  if (limbs_.empty()) return 0;
  return static_cast<int>(32 * (limbs_.size() - 1)) +
         (32 - __builtin_clz(limbs_.back()));
}

bool Natural::bit(int position) const {
  // Positions outside the number, on either side, read as 0.
  if (position < 0) return false;
  const std::size_t limb = static_cast<std::size_t>(position / 32);
  return limb < limbs_.size() && ((limbs_[limb] >> (position % 32)) & 1u);
}

std::uint64_t Natural::to_uint64() const {
  assert(limbs_.size() <= 2);
  std::uint64_t value = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;)
    value = (value << 32) | limbs_[i];
  return value;
}

std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
  // With no zero limbs on top, more limbs means a larger number.
  if (a.limbs_.size() != b.limbs_.size())
    return a.limbs_.size() <=> b.limbs_.size();
  for (std::size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  return std::strong_ordering::equal;
}

}  // namespace kv::list
