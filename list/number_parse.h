// Decimal constants converted to the interpreter's binary numbers exactly
// as it converts them, which is not always to the nearest binary value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kv::list {

// A single precision number in Microsoft Binary Format, as stored after a
// 1D token: mantissa bytes from the lowest, then the exponent.
using SingleBytes = std::array<std::uint8_t, 4>;
// A double precision number, as stored after a 1F token.
using DoubleBytes = std::array<std::uint8_t, 8>;

// The number `digits` × 10^`exponent`, where `digits` is every digit of
// the constant as written (leading zeros allowed, the point left out; none
// at all is 0), as the interpreter stores it: past the largest number it
// stores the largest, below the smallest it stores 0.
SingleBytes single_from_decimal(std::string_view digits, std::int64_t exponent);
DoubleBytes double_from_decimal(std::string_view digits, std::int64_t exponent);

}  // namespace kv::list
