/*
 * Checks the decimal conversion byte for byte against numbers stored in Microsoft Binary Format. A
 * case gives the digits and the power of ten already split, hex_of turns the returned array into
 * hex, and the result is compared as text. One table for each precision holds values where
 * rounding shows; the other tests cover exact values, zero, the ends of the range and very long or
 * very large input.
 */
#include "list/number_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "list/test_bytes.h"

namespace kv::list {
namespace {

// The size is deduced, so the 4 bytes of a single and the 8 of a double share this code.
template <std::size_t N>
std::string hex_of(const std::array<std::uint8_t, N>& bytes) {
  return hex(std::string(bytes.begin(), bytes.end()));
}

struct Case {
  std::string_view written;  // the constant as written, for the message
  // The digits with the point left out, for which the exponent makes up: 176.4E-2 has one place
  // behind the point, so it becomes 1764 with -2 - 1 = -3.
  std::string_view digits;
  std::int64_t exponent;
  // Compared as text, so it must be lower case with one space between bytes. The exponent byte
  // comes last: 3E34 is 8 times 375E31, so their mantissas are equal and the last bytes are f3 and
  // f0.
  std::string_view stored;  // hex, as PC-BASIC stores it
};

// Constants that the interpreter does not store as the nearest value.
TEST(NumberParse, SinglesAsTheInterpreterStoresThem) {
  const Case cases[] = {
      {"400.4316406!", "4004316406", -7, "3f 37 48 89"},
      {"3946.349", "3946349", -3, "95 a5 76 8c"},
      {"7.E-31", "7", -31, "b9 29 63 1c"},
      {"619E-32", "619", -32, "a2 18 7b 1f"},
      {"359E-30", "359", -30, "14 8b 63 25"},
      {"47E-26", "47", -26, "3c 75 11 30"},
      {"421E-15", "421", -15, "7e 00 6d 57"},
      {"303E-39", "303", -39, "0b 36 4e 07"},
      {"669E-26", "669", -26, "46 67 01 34"},
      {"375E31", "375", 31, "a7 e3 38 f0"},
      {"3E34", "3", 34, "a7 e3 38 f3"},
      {"531E33", "531", 33, "a4 88 4c f7"},
      {"935E22", "935", 22, "10 7e 77 d3"},
      {"457E32", "457", 32, "f1 d2 0c f4"},
      {"351E23", "351", 23, "b6 45 68 d5"},
      // A tenth a little below the true one, each step downwards.
      {"1.0061", "10061", -4, "e3 c7 00 81"},
      {"176.4E-2", "1764", -3, "c0 ca 61 81"},
      {".441", "441", -3, "c0 ca 61 7f"},
      {"4000422.E-3", "4000422", -3, "c0 06 7a 8c"},
      {"8.26E-35", "826", -37, "a5 96 5b 0f"},
      {".634E-23", "634", -26, "51 44 75 33"},
      // More digits than a single holds: the integer is cut.
      {"355847381!", "355847381", 0, "66 ae 29 9d"},
      {"6509711.861!", "6509711861", -3, "1f a9 46 97"},
      {"642789099569310!", "642789099569310", 0, "3f 27 12 b2"},
      {"23631911597730.690499!", "23631911597730690499", -6, "dd f1 2b ad"},
      {"209635285990701614.!", "209635285990701614", 0, "8b 31 3a ba"},
      {"82342645.57956873!", "8234264557956873", -8, "5e 0e 1d 9b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex_of(single_from_decimal(c.digits, c.exponent)), c.stored)
        << c.written;
}

TEST(NumberParse, DoublesAsTheInterpreterStoresThem) {
  // The constant as written never reaches the conversion: 924.86065574449841E+22 has an E but is a
  // double because of the function called. Its 14 places behind the point give 22 - 14 = 8.
  const Case cases[] = {
      {"29062030.73979991#", "2906203073979991", -8, "71 c3 b1 5e c7 b9 5d 99"},
      {"804158D-43", "804158", -43, "04 32 3a 20 a2 e9 5a 05"},
      {"1918.02606D-8", "191802606", -13, "67 3b d8 c6 4b e5 20 71"},
      {".8930134868923739E-37", "8930134868923739", -53,
       "36 6d e9 fb f4 19 73 05"},
      {"6015920322410.53E-27", "601592032241053", -29,
       "7d d3 40 3f 12 bf 58 51"},
      {"456770.8589E-13", "4567708589", -17, "ff ad e5 af 7c 2e 44 68"},
      {"543.959804484237D31", "543959804484237", 19, "00 32 63 9d b0 18 06 f1"},
      {"95276928526448766109362.43", "9527692852644876610936243", -2,
       "63 06 00 fa c7 67 21 cd"},
      {"8410755539694417.0664", "84107555396944170664", -4,
       "87 9a e3 01 4d 0c 6f b5"},
      {"924.86065574449841E+22", "92486065574449841", 8,
       "60 52 4f ea fe ce 74 d3"},
      {"651.4311264282009342434804#", "6514311264282009342434804", -22,
       "1d 64 4d 93 97 db 22 8a"},
      {"27393384.30882573202405564", "2739338430882573202405564", -17,
       "00 9a 87 27 b4 fe 50 99"},
      // A tenth a little below the true one, each step downwards.
      {"44300.D-11", "44300", -11, "9a aa d9 d5 74 d5 6d 6b"},
      {"3742032.24D-9", "374203224", -11, "1e 86 64 17 e2 3c 75 78"},
      {".33076317848468D-8", "33076317848468", -22,
       "47 2d 12 46 79 4c 63 64"},
      {"78643482.09812336D5", "7864348209812336", -3,
       "c0 8a 52 ce f5 e1 64 ab"},
      {"94.D-36", "94", -36, "c0 e1 52 c1 15 e5 79 0f"},
      {".944D-4", "944", -7, "b5 8c 2f 35 9d f8 45 73"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex_of(double_from_decimal(c.digits, c.exponent)), c.stored)
        << c.written;
}

TEST(NumberParse, ExactValuesZeroAndTheEndsOfTheRange) {
  // Exponent byte 81 means 2^1, and mantissa byte 40 stands for C0 once its implied top bit is
  // set: 0xC0 / 256 × 2 = 1.5.
  EXPECT_EQ(hex_of(single_from_decimal("15", -1)), "00 00 40 81");
  EXPECT_EQ(hex_of(single_from_decimal("1", -1)), "cd cc 4c 7d");
  EXPECT_EQ(hex_of(double_from_decimal("25", -1)), "00 00 00 00 00 00 20 82");
  EXPECT_EQ(hex_of(single_from_decimal("", 0)), "00 00 00 00");
  EXPECT_EQ(hex_of(single_from_decimal("000", 5)), "00 00 00 00");
  EXPECT_EQ(hex_of(double_from_decimal("0", 96)), "00 00 00 00 00 00 00 00");
  // The largest single is just under 2^127, about 1.7E38, so 1E38 still fits and 1E39 does not.
  EXPECT_EQ(hex_of(single_from_decimal("1", 38)), "99 76 16 ff");
  EXPECT_EQ(hex_of(single_from_decimal("1", 39)), "ff ff 7f ff");
  // A double's exponent is also one byte, so its range is no wider than a single's.
  EXPECT_EQ(hex_of(double_from_decimal("1", 308)), "ff ff ff ff ff ff 7f ff");
  // The smallest number above zero is 2^-128, about 2.9E-39, which lies between these two values.
  EXPECT_EQ(hex_of(single_from_decimal("1", -38)), "dd c7 59 02");
  EXPECT_EQ(hex_of(single_from_decimal("1", -39)), "00 00 00 00");
  // An integer past the range stays the largest number, whatever the
  // exponent brings it down to (1 and fifty zeros, E-45).
  EXPECT_EQ(hex_of(double_from_decimal("1" + std::string(50, '0'), -45)),
            "ff ff ff ff ff ff 7f ff");
  // A fraction far below the range is brought back by its exponent
  // (a point, fifty zeros and 1, E45).
  EXPECT_EQ(hex_of(single_from_decimal(std::string(50, '0') + "1", 45 - 51)),
            "bd 37 06 6d");
}

TEST(NumberParse, HugeExponentsAndDigitStringsStayQuick) {
  // This exponent does not fit 32 bits, so it must not be narrowed on the way. No time is
  // measured: work done for each power of ten would show only as a very slow run.
  EXPECT_EQ(hex_of(single_from_decimal("1", 4000000000000)), "ff ff 7f ff");
  EXPECT_EQ(hex_of(single_from_decimal("1", -4000000000000)), "00 00 00 00");
  EXPECT_EQ(hex_of(double_from_decimal(std::string(100000, '0') + "5", 0)),
            hex_of(double_from_decimal("5", 0)));
  // The value written is just under 1, yet the largest number is expected, because the digits
  // overflow before the exponent is applied.
  EXPECT_EQ(hex_of(double_from_decimal(std::string(100000, '9'), -100000)),
            "ff ff ff ff ff ff 7f ff");
}

}  // namespace
}  // namespace kv::list
