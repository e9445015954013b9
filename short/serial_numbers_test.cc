#include "short/serial_numbers.h"

#include <gtest/gtest.h>

#include <random>

namespace kv::short_names {
namespace {

TEST(SerialNumbers, MeasureTheirNewNames) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 2}, {15, 2}, {16, 3}, {255, 3}, {256, 4}, {4095, 4}, {4096, 5},
  };
  for (const auto& [serial, length] : cases)
    EXPECT_EQ(new_name_length(serial), length) << serial;
}

TEST(SerialNumbers, ReadTheNamesWrittenAsNewNames) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"X0", 0},
      {"X9", 9},
      {"XF", 15},
      {"X10", 16},
      {"X1F", 31},
      {"XFFF", 4095},
      {"X01", kNoSerial},
      {"X00", kNoSerial},
      {"XG", kNoSerial},
      {"X", kNoSerial},
      {"AB", kNoSerial},
      {"Xa", kNoSerial},
      {"X1.", kNoSerial},
      {"X" + std::string(15, 'F'), 0xFFFFFFFFFFFFFFF},
      {"X" + std::string(16, 'F'), kNoSerial},
  };
  for (const auto& [name, serial] : cases)
    EXPECT_EQ(serial_written_as(name), serial) << name;
}

std::vector<SerialWanted> of_length(std::size_t length, std::size_t count) {
  return std::vector<SerialWanted>(count, SerialWanted{length, kNoSerial});
}

std::vector<SerialWanted> joined(std::vector<SerialWanted> a,
                                 const std::vector<SerialWanted>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::size_t> counting(std::size_t from, std::size_t to) {
  std::vector<std::size_t> serials;
  for (std::size_t s = from; s < to; ++s) serials.push_back(s);
  return serials;
}

std::vector<std::size_t> joined(std::vector<std::size_t> a,
                                const std::vector<std::size_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SerialNumbers, GoInTurnSkippingTakenAndTooLongOnes) {
  const std::vector<std::size_t> none = {kNoSerial};
  EXPECT_EQ(give_serials(of_length(2, 3), {}), counting(0, 3));
  EXPECT_EQ(give_serials(of_length(2, 3), {0, 2}),
            (std::vector<std::size_t>{1, 3, 4}));
  // The seventeenth of two characters keeps its name; one of three takes
  // the number it left.
  EXPECT_EQ(give_serials(joined(of_length(2, 17), of_length(3, 1)), {}),
            joined(joined(counting(0, 16), none), {16}));
  EXPECT_EQ(
      give_serials(joined(of_length(2, 16), of_length(2, 1)), {3}),
      joined(joined(counting(0, 3), counting(4, 16)), {kNoSerial, kNoSerial}));
  EXPECT_EQ(give_serials({}, {1, 2}), std::vector<std::size_t>{});
}

TEST(SerialNumbers, TakeTheNumberOfAVariableThatKeepsItsName) {
  // X5, seventeenth of two characters: 5 is taken, and so the sixteenth
  // keeps its name too.
  std::vector<SerialWanted> wanted = of_length(2, 16);
  wanted.push_back({2, 5});
  std::vector<std::size_t> expected = joined(counting(0, 5), counting(6, 16));
  expected.insert(expected.end(), {kNoSerial, kNoSerial});
  EXPECT_EQ(give_serials(wanted, {}), expected);
  // X3, X7 and X9 after fourteen: each one taken leaves the next without.
  wanted = of_length(2, 14);
  wanted.insert(wanted.end(), {{2, 3}, {2, 7}, {2, 9}});
  expected = {0, 1, 2, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15};
  expected.insert(expected.end(), 4, kNoSerial);
  EXPECT_EQ(give_serials(wanted, {}), expected);
  // A longer name takes a longer number instead.
  wanted = of_length(2, 15);
  wanted.insert(wanted.end(), {{3, kNoSerial}, {2, 4}});
  expected = joined(joined(counting(0, 4), counting(5, 16)), {16, kNoSerial});
  EXPECT_EQ(give_serials(wanted, {}), expected);
}

// The rule as stated: take the number of every variable left without one,
// and give the numbers again, until nothing changes.
std::vector<std::size_t> by_the_rule(const std::vector<SerialWanted>& wanted,
                                     std::unordered_set<std::size_t> taken) {
  while (true) {
    std::vector<std::size_t> serials;
    std::size_t next = 0;
    for (const SerialWanted& variable : wanted) {
      while (taken.contains(next)) ++next;
      serials.push_back(new_name_length(next) <= variable.length ? next++
                                                                 : kNoSerial);
    }
    bool again = false;
    for (std::size_t v = 0; v < wanted.size(); ++v)
      if (serials[v] == kNoSerial && wanted[v].written_as != kNoSerial)
        again |= taken.insert(wanted[v].written_as).second;
    if (!again) return serials;
  }
}

TEST(SerialNumbers, AgreeWithTheRuleOnManyTables) {
  std::mt19937 random(11);
  for (int n = 0; n < 3000; ++n) {
    // Around the ends of the lengths 2 and 3, with many names written as
    // new names and some numbers taken before.
    const std::size_t count = random() % (n % 2 ? 30 : 300);
    std::vector<SerialWanted> wanted;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t length = 2 + random() % (n % 3 + 1);
      std::size_t written_as = kNoSerial;
      if (random() % 2) {
        written_as = random() % (length == 2 ? 16 : length == 3 ? 256 : 4096);
        if (new_name_length(written_as) != length) written_as = kNoSerial;
      }
      wanted.push_back({length, written_as});
    }
    std::unordered_set<std::size_t> taken;
    for (std::size_t i = random() % 4; i > 0; --i) taken.insert(random() % 40);
    // Sometimes every number of three characters, or all but a few.
    if (n % 5 == 0)
      for (std::size_t s = 16; s < 256; ++s)
        if (n % 10 == 0 || random() % 50 != 0) taken.insert(s);
    ASSERT_EQ(give_serials(wanted, taken), by_the_rule(wanted, taken)) << n;
  }
}

}  // namespace
}  // namespace kv::short_names
