// The printed forms of single and double constants, each as PC-BASIC lists
// the same bytes (measured with --convert=A).
#include "list/mbf_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::list {
namespace {

std::vector<unsigned char> bytes_of(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string listed(const std::string& hex) {
  const std::vector<unsigned char> bytes = bytes_of(hex);
  if (bytes.size() == 4)
    return list_single(std::span<const unsigned char, 4>(bytes.data(), 4));
  return list_double(std::span<const unsigned char, 8>(bytes.data(), 8));
}

struct Case {
  const char* bytes;  // as stored: mantissa, least significant first, exponent
  const char* text;
};

void expect_listed(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(listed(c.bytes), c.text) << c.bytes;
}

TEST(MbfPrint, WritesTheNotationAndSuffixOfEachForm) {
  expect_listed({
      {"0000c081", "-1.5"},
      {"00004081", "1.5"},
      {"cdcc4c7d", ".1"},
      {"00000080", ".5"},
      {"9a99197e", ".15"},
      {"79e97687", "123.456"},
      {"00000000", "0!"},
      {"00008000", "0!"},  // zero whatever its sign and mantissa
      {"00504391", "100000!"},
      {"00008090", "-32768!"},
      {"00002084", "10!"},
      {"95bf5669", ".0000001"},  // seven digits behind the point fit
      {"77cc2b66", "1E-08"},     // eight do not
      {"0646c16a", "-1.8E-07"},
      {"00000098", "8388608!"},
      {"7f961898", "9999999!"},
      {"80961898", "1E+07"},
      {"00000099", "1.677722E+07"},
      {"9ec97fff", "1.7E+38"},
      {"1eab0201", "3E-39"},
      {"0000000000000000", "0#"},
      {"0000000000004081", "1.5#"},
      {"0000000000008081", "-1#"},
      {"cdcccccccccc4c7d", ".1#"},
      {"000000004e613c98", "12345678#"},
      {"886821a2da0f4982", "3.14159265358979#"},
      {"5555555555551582", "2.333333333333333#"},
      {"0000a031a95f63b2", "1000000000000000#"},
      {"000004bfc91b0eb6", "1D+16"},
      {"e14dc4be9495664b", ".0000000000000001#"},
      {"a77918d3a54d5bb9", "1.234567890123457D+17"},
  });
}

// Exact decimal rounding of the stored value gives another last digit for
// these: the interpreter rounds the scaled value to the number's precision
// first.
TEST(MbfPrint, RoundsToThePrecisionBeforeTheDigits) {
  expect_listed({
      {"40374889", "400.4317"},
      {"3f374889", "400.4316"},
      {"4a951f51", "4.429323E-15"},
      {"f083524e", "7.30372E-16"},
      {"52af6747", "6.279831E-18"},
      {"c0760369", "6.121764E-08"},
      {"9c8fe863a7dcac83", "-5.401935286649394#"},
      {"2c431d13ab30d584", "-13.32438189951445#"},
      {"db8d72af4f7af335", "-2.517501223518353D-23"},
  });
}

// A large number is brought to its digits in the interpreter's own
// arithmetic, a little below its exact value: rounding the exact value to
// the precision gives a last digit one higher for these.
TEST(MbfPrint, ScalesLargeNumbersDownAsTheInterpreterDoes) {
  expect_listed({
      {"6b1ed8e6", "-4.280674E+30"},
      {"b39d37da", "8.879125E+26"},
      {"240482ee", "-6.592603E+32"},
      {"11bc49ab", "6.931549E+12"},
      {"82eea8c790fe87fa", "-2.824493114354697D+36"},
      {"e2d0ed9ce24ce9d6", "-7.051069902374781D+25"},
      {"61d6b8edea3229e1", "1.047290447394846D+29"},
      {"fd229862661dc2ee", "-9.842791916213787D+32"},
  });
}

}  // namespace
}  // namespace kv::list
