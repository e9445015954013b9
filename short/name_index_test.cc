#include "short/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace kv::short_names {
namespace {

// The hash reads a name in loads that may overlap; each character of a
// name of any length a program can hold, and its length, count.
TEST(NameHash, ChangesWithEveryCharacterAndTheLength) {
  for (std::size_t size = 1; size <= 41; ++size) {
    const std::string name(size, 'A');
    const std::uint32_t hash = name_hash(name);
    for (std::size_t at = 0; at < size; ++at) {
      std::string other = name;
      other[at] = 'B';
      EXPECT_NE(name_hash(other), hash) << size << " at " << at;
    }
    EXPECT_NE(name_hash(name + "A"), hash) << size;
  }
  EXPECT_EQ(name_hash("TOTAL"), name_hash(std::string("XTOTALX").substr(1, 5)));
}

TEST(NameIndex, FindsEveryNameItHoldsAsItGrows) {
  std::vector<std::string> names;
  NameIndex index;
  EXPECT_EQ(index.find("A", names), NameIndex::kAbsent);
  for (int i = 0; i < 5000; ++i) {
    names.push_back(format("N%d", i));
    index.add(names, names.size() - 1);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(index.find(names[i], names), i) << names[i];
  for (const char* absent : {"N5000", "N", "", "n1"})
    EXPECT_EQ(index.find(absent, names), NameIndex::kAbsent) << absent;
}

// Any list of names whose entries compare with a view will do.
TEST(NameIndex, FindsNamesInAListOfViews) {
  const std::vector<std::string_view> names = {"RATE", "RATE!", "X0"};
  NameIndex index;
  for (std::size_t i = 0; i < names.size(); ++i)
    index.add(name_hash(names[i]), i);
  EXPECT_EQ(index.find("RATE!", names), 1u);
  EXPECT_EQ(index.find("X0", name_hash("X0"), names), 2u);
  EXPECT_EQ(index.find("RATE%", names), NameIndex::kAbsent);
}

}  // namespace
}  // namespace kv::short_names
