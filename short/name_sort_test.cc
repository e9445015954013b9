// The fast sorts against the exchange sorts they stand for, on random
// tables shaped to make the exchange order matter.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "short/literal_sorts.h"
#include "short/name_table.h"

namespace kv::short_names {
namespace {

using Names = std::vector<std::string>;
using Random = std::mt19937;

std::string random_text(Random& random, std::string_view alphabet,
                        std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
  return text;
}

std::size_t between(Random& random, std::size_t low, std::size_t high) {
  return std::uniform_int_distribution<std::size_t>(low, high)(random);
}

// Mostly one length, some one shorter or longer: long runs of equal
// lengths for the exchanges to reorder.
std::string mostly_equal_length(Random& random) {
  const std::size_t lengths[] = {4, 4, 4, 4, 4, 3, 5};
  return random_text(random, "ABCDEFGH", lengths[between(random, 0, 6)]);
}

// Two letters only, so that most names are prefixes of others.
std::string prefixes(Random& random) {
  return random_text(random, "AB", between(random, 1, 12));
}

// Short stems with and without type suffixes and digits behind them.
std::string suffixes(Random& random) {
  const char* const endings[] = {"", "$", "%", "!", "#", "1", "1$", "10%"};
  return random_text(random, "XYZ", between(random, 1, 6)) +
         endings[between(random, 0, 7)];
}

// Any length up to 40, lower case, dots and bytes above 127 too.
std::string anything(Random& random) {
  return random_text(random, "AZaz09.$%\x80\xC7\xFF", between(random, 1, 40));
}

// A long stem shared by many names, of 13 to 19 bytes, so that names
// agree in their first sixteen bytes and differ only behind them.
std::string long_heads(Random& random) {
  const std::string stem = "QUANTITYOFITEMS";  // fifteen bytes
  return stem.substr(0, between(random, 13, 15)) +
         random_text(random, "AB1.Z\xC7", between(random, 0, 5));
}

// Stems and numbers with type suffixes, as a long program's names come:
// many names share every byte but the last few.
std::string numbered(Random& random) {
  const char* const stems[] = {"AMT", "RATE", "BALANCE", "QUANTITY"};
  const char* const endings[] = {"", "%", "!", "#", "$"};
  return stems[between(random, 0, 3)] +
         std::to_string(between(random, 0, 2000)) + endings[between(random, 0, 4)];
}

// Now and then a long name among many short ones, before or behind them
// in the alphabet: each long one is exchanged along the short ones.
std::string few_long(Random& random) {
  if (between(random, 0, 300) == 0)
    return random_text(random, "AZ", 1) + random_text(random, "LONG", 35);
  return random_text(random, "BCDEFGHIJKLM", 5);
}

// The longer a name, the earlier it comes in the alphabet, so that the
// exchanges by length move names across every shorter length at once.
std::string longer_first(Random& random) {
  const std::size_t length = between(random, 1, 20);
  return std::string(1, static_cast<char>('A' + 20 - length)) +
         random_text(random, "ABC", length - 1);
}

struct Shape {
  const char* label;
  std::function<std::string(Random&)> name;
};

// `size` distinct names in the order first made, or fewer when the shape
// has too few.
Names random_table(const Shape& shape, std::size_t size, unsigned seed) {
  Random random(seed);
  NameTable table;
  for (std::size_t tries = 0; table.size() < size && tries < 100 * size;
       ++tries)
    table.record(shape.name(random));
  return table.names();
}

// Each sort alone, from the order given, against its exchange sort.
void expect_exchange_orders(const Names& seen) {
  Names alphabetical = seen;
  sort_alphabetically(alphabetical);
  Names expected = seen;
  literal::sort_alphabetically(expected);
  ASSERT_EQ(alphabetical, expected);

  Names by_length = seen;
  sort_by_length(by_length);
  expected = seen;
  literal::sort_by_length(expected);
  ASSERT_EQ(by_length, expected);
}

TEST(NameSort, GivesTheExchangeSortsOrderOnRandomTables) {
  const Shape shapes[] = {{"mostly equal length", mostly_equal_length},
                          {"prefixes", prefixes},
                          {"suffixes", suffixes},
                          {"anything", anything},
                          {"long heads", long_heads},
                          {"numbered", numbered},
                          {"few long", few_long},
                          {"longer first", longer_first}};
  const std::size_t sizes[] = {0, 1, 2, 3, 7, 19, 64, 300, 1000, 3000};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message()
                   << shape.label << ", " << size << " names, seed " << seed);
      const Names seen = random_table(shape, size, seed++);
      ASSERT_EQ(seen.size(), size);
      ASSERT_NO_FATAL_FAILURE(expect_exchange_orders(seen));

      NameTable table;
      for (const std::string& name : seen) table.record(name);
      table.sort();
      ASSERT_EQ(table.names(), literal::table_order(seen));
    }
  }
}

// A list may hold a name more than once: many copies of names of eight
// and sixteen bytes, which end where the sort reads its next eight bytes.
TEST(NameSort, SortsNamesThatRepeatAsTheExchangesDo) {
  const Names pool = {"ABCDEFGH", "ABCDEFGHIJKLMNOP", "ABCDEFG",
                      "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNO", "B"};
  for (const std::size_t size : {0u, 40u, 100u, 1000u}) {
    SCOPED_TRACE(testing::Message() << size << " names");
    Random random(static_cast<unsigned>(size));
    Names seen;
    for (std::size_t i = 0; i < size; ++i)
      seen.push_back(pool[between(random, 0, pool.size() - 1)]);
    ASSERT_NO_FATAL_FAILURE(expect_exchange_orders(seen));
  }
}

}  // namespace
}  // namespace kv::short_names
