/*
 * Checks the limb arithmetic at zero and where bits cross from one limb to the next, mostly
 * through identities between powers of two and ten.
 */
#include "list/natural.h"

#include <gtest/gtest.h>

namespace kv::list {
namespace {

TEST(Natural, ComputesWithNumbersOfAnySize) {
  const Natural ten_to_30 = Natural::power_of_ten(30);
  EXPECT_EQ(ten_to_30.bit_length(), 100);  // 2^99 < 10^30 < 2^100
  Natural product = Natural::power_of_ten(15) * Natural::power_of_ten(15);
  EXPECT_EQ(product, ten_to_30);
  product >>= 30;  // 10^30 / 2^30 = 5^30, 2^69 < 5^30 < 2^70
  EXPECT_EQ(product.bit_length(), 70);
  product >>= 10;
  product <<= 10;
  // 5^30 is odd, so clearing its low ten bits made product strictly smaller.
  EXPECT_LT(product, Natural::power_of_ten(30) * Natural(1) >>= 30);
}

TEST(Natural, KeepsEveryBitThroughShiftsAndSums) {
  Natural n(0xFFFF'FFFF'FFFF'FFFFull);
  n += 1;  // the carry reaches a third limb
  EXPECT_EQ(n.bit_length(), 65);
  EXPECT_TRUE(n.bit(64));
  EXPECT_FALSE(n.bit(63));
  n <<= 37;
  n >>= 38;
  // 2^64 * 2^37 / 2^38 = 2^63, which fits 64 bits again.
  EXPECT_EQ(n.to_uint64(), 1ull << 63);
  Natural three(3);
  three *= 0x8000'0000u;
  EXPECT_EQ(three.to_uint64(), 3ull << 31);
  EXPECT_EQ(Natural(12345) * Natural(), Natural());
  Natural gone(5);
  // 99 bits span three whole limbs, more than the one held, so nothing remains.
  gone >>= 99;
  EXPECT_EQ(gone.bit_length(), 0);
}

}  // namespace
}  // namespace kv::list
