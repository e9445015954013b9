// The single and double precision constants of a tokenized line, printed as
// the interpreter's LIST prints them.  The bytes are a number in Microsoft
// Binary Format: the mantissa's bytes, least significant first, its top bit
// the sign, then the exponent byte (0 for zero).
//
// LIST shows 7 significant digits of a single and 16 of a double, in fixed
// notation where the number fits them (`.0000001`, `12345678#`) and with an
// E or D exponent otherwise (`1E-08`, `1.677722E+07`); a single in fixed
// notation without a point ends in `!`, every double in fixed notation in
// `#`.  The digits are not those of the exact value: the interpreter scales
// the number to the digits in its own binary arithmetic, rounds the result
// to the number's precision and only then to an integer, and kv-list does
// the same in exact arithmetic (mbf_print.cc says how).
#pragma once

#include <span>
#include <string>

namespace kv::list {

std::string list_single(std::span<const unsigned char, 4> bytes);
std::string list_double(std::span<const unsigned char, 8> bytes);

}  // namespace kv::list
