/*
 * Checks the bytes that save_tokenized writes, from the mark to the closing 1A, for a small
 * program, an empty one and one of sixty long lines.
 */
#include "list/tokenized_save.h"

#include <gtest/gtest.h>

#include "list/test_bytes.h"

namespace kv::list {
namespace {

TEST(TokenizedSave, WritesTheFileAsTheInterpreterSavesIt) {
  // 10 PRINT "hi" / 20  GOTO 10, as PC-BASIC saves it.
  const TokenizedProgram program = {
      {10, from_hex("91 20 22 68 69 22")},
      {20, from_hex("20 89 20 0e 0a 00")},
  };
  // Each record is 6 bytes of body and 5 more, 11 in all, so the pointers are 0x126E + 11 = 0x1279
  // and 0x1279 + 11 = 0x1284, low byte first.
  EXPECT_EQ(hex(save_tokenized(program)),
            "ff 79 12 0a 00 91 20 22 68 69 22 00 84 12 14 00 20 89 20 0e 0a 00 "
            "00 00 00 1a");
}

TEST(TokenizedSave, AnEmptyProgram) {
  EXPECT_EQ(hex(save_tokenized({})), "ff 00 00 1a");
}

TEST(TokenizedSave, AddressesWrapAroundPast64KiB) {
  // Records of 1000 bytes: the 60th begins at 0x126E + 59000, which is
  // past 0xFFFF.
  TokenizedProgram program;
  // A body of 995 bytes and the 5 around it make 1000.
  for (int i = 0; i < 60; ++i)
    program.push_back({static_cast<std::uint16_t>(i), std::string(995, 'A')});
  const std::string image = save_tokenized(program);
  ASSERT_EQ(image.size(), 1 + 60 * 1000 + 3u);
  const auto pointer = [&](std::size_t record) {
    // The 1 steps over the mark FF.
    const std::size_t at = 1 + record * 1000;
    return static_cast<unsigned char>(image[at]) |
           static_cast<unsigned char>(image[at + 1]) << 8;
  };
  EXPECT_EQ(pointer(0), 0x126E + 1000);
  EXPECT_EQ(pointer(59), (0x126E + 60000) & 0xFFFF);
}

}  // namespace
}  // namespace kv::list
