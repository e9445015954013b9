#include "list/mbf_print.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "list/natural.h"

namespace kv::list {
namespace {

struct Precision {
  int digits;          // significant digits listed
  int mantissa_bits;   // of the number, its hidden top bit included
  int working_bits;    // of the interpreter's scaling arithmetic
  int tenth_bits;      // of its constant 0.1
  char exponent_letter;
  char fixed_suffix;
  bool suffix_always;  // or only when the fixed form has no point
};

constexpr Precision kSingle = {7, 24, 32, 34, 'E', '!', false};
constexpr Precision kDouble = {16, 56, 64, 66, 'D', '#', true};

// A positive binary number: mantissa * 2^exponent.
struct Binary {
  Natural mantissa;
  int exponent = 0;
};

// Whether mantissa * 2^exponent * 10^shift >= 10^power, exactly.
bool at_least(const Binary& value, int shift, int power) {
  Natural left = value.mantissa;
  Natural right = Natural::power_of_ten(power);
  if (shift >= 0)
    left = left * Natural::power_of_ten(shift);
  else
    right = right * Natural::power_of_ten(-shift);
  if (value.exponent >= 0)
    left <<= value.exponent;
  else
    right <<= -value.exponent;
  return left >= right;
}

// The power of ten that brings the value to `digits` digits before the
// point: 10^(digits-1) <= value * 10^shift < 10^digits.  A logarithm gives
// it within one; exact comparisons settle it.
int decimal_shift(const Binary& value, int digits) {
  const double log10_value =
      (value.exponent + value.mantissa.bit_length() - 1) * std::log10(2.0);
  int shift = digits - 1 - static_cast<int>(std::floor(log10_value));
  while (at_least(value, shift, digits)) --shift;
  while (!at_least(value, shift, digits - 1)) ++shift;
  return shift;
}

// The interpreter brings a large number down to its digits one power of
// ten at a time, each a multiplication by its constant 0.1 (0.1 cut to
// `tenth_bits`), whose product it cuts to `working_bits` below the binary
// point of the product of the two mantissas, each between 1/2 and 1,
// before it normalises.  So its scaled value lies a little below the exact
// one, by more the more steps it takes; measured against PC-BASIC on
// thousands of numbers chosen close to a rounding boundary, this model
// gives every one of their digits.  A small number it brings up exactly,
// as far as can be measured: its deviations there (about one number in a
// thousand of random bit patterns, none of the constants of 250 real
// programs) are not modelled.
Binary scaled_down(Binary value, int steps, const Precision& precision) {
  // 0.1 = 0.8 * 2^-3, its mantissa 0.8 = 4/5 cut to tenth_bits.
  const unsigned __int128 cut =
      (static_cast<unsigned __int128>(1) << (precision.tenth_bits + 2)) / 5;
  Natural tenth(static_cast<std::uint64_t>(cut >> 64));
  tenth <<= 64;
  tenth += static_cast<std::uint64_t>(cut);
  for (int step = 0; step < steps; ++step) {
    const int bits = value.mantissa.bit_length();
    Natural product = value.mantissa * tenth;
    product >>= bits + precision.tenth_bits - precision.working_bits;
    value.exponent += bits - 3 - precision.working_bits;
    value.mantissa = product;
  }
  return value;
}

// Rounds to `bits` significant bits, a tie away from zero.
void round_to_bits(Binary& value, int bits) {
  const int excess = value.mantissa.bit_length() - bits;
  if (excess <= 0) return;
  const bool up = value.mantissa.bit(excess - 1);
  value.mantissa >>= excess;
  if (up) value.mantissa += 1;
  value.exponent += excess;
}

// Rounds half up to an integer, which has at most digits + 1 digits.
std::uint64_t round_to_integer(Binary value) {
  if (value.exponent >= 0) {
    value.mantissa <<= value.exponent;
    return value.mantissa.to_uint64();
  }
  const bool up = value.mantissa.bit(-value.exponent - 1);
  value.mantissa >>= -value.exponent;
  return value.mantissa.to_uint64() + (up ? 1 : 0);
}

// The digits without trailing zeros, and the decimal exponent of the first
// one: value = d.ddd * 10^exponent.
struct Decimal {
  std::string digits;
  int exponent;
};

Decimal decimal_digits(const Binary& value, const Precision& precision) {
  const int shift = decimal_shift(value, precision.digits);
  Binary scaled = value;
  if (shift >= 0) {
    scaled.mantissa = scaled.mantissa * Natural::power_of_ten(shift);
  } else {
    scaled = scaled_down(value, -shift, precision);
  }
  round_to_bits(scaled, precision.mantissa_bits);
  std::string digits = std::to_string(round_to_integer(scaled));
  const int exponent = static_cast<int>(digits.size()) - 1 - shift;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// Fixed notation where the digits fit the precision with the point and the
// zeros behind it; E or D notation otherwise.
std::string notation(const Decimal& number, const Precision& precision) {
  const std::string& digits = number.digits;
  const int count = static_cast<int>(digits.size());
  const int e = number.exponent;
  const int after_point = e >= 0 ? std::max(0, count - (e + 1)) : count - e - 1;
  if (e < precision.digits && after_point <= precision.digits) {
    std::string fixed;
    if (e >= 0) {
      const std::size_t whole = static_cast<std::size_t>(e + 1);
      fixed = digits.substr(0, whole);
      if (fixed.size() < whole) fixed.append(whole - fixed.size(), '0');
      if (digits.size() > whole) fixed += "." + digits.substr(whole);
    } else {
      fixed = "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    }
    if (precision.suffix_always || fixed.find('.') == std::string::npos)
      fixed += precision.fixed_suffix;
    return fixed;
  }
  std::string text = digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  text += precision.exponent_letter;
  text += e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

std::string list_mbf(std::span<const unsigned char> bytes,
                     const Precision& precision) {
  const unsigned char exponent = bytes.back();
  if (exponent == 0) return std::string("0") + precision.fixed_suffix;
  const unsigned char top = bytes[bytes.size() - 2];
  std::uint64_t mantissa = 0;
  for (std::size_t i = bytes.size() - 1; i-- > 0;)
    mantissa = (mantissa << 8) | (i == bytes.size() - 2 ? (top | 0x80u) : bytes[i]);
  const Binary value = {Natural(mantissa),
                        exponent - 128 - precision.mantissa_bits};
  const std::string text = notation(decimal_digits(value, precision), precision);
  return (top & 0x80u) != 0 ? "-" + text : text;
}

}  // namespace

std::string list_single(std::span<const unsigned char, 4> bytes) {
  return list_mbf(bytes, kSingle);
}

std::string list_double(std::span<const unsigned char, 8> bytes) {
  return list_mbf(bytes, kDouble);
}

}  // namespace kv::list
