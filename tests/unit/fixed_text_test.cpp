#include "store/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace unitrate {
namespace {

TEST(FixedText, EqualsComparesEveryByteOfEveryLength) {
  // Every length a stored text can have and some beyond (memcmp's), with a
  // difference at each position in turn, so that each word size and every
  // overlapping load is covered.
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    FixedText<40> stored;
    assign(stored, text);
    EXPECT_TRUE(equals(stored, text)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = text;
      other[at] = static_cast<char>(other[at] ^ 0x20);
      EXPECT_FALSE(equals(stored, other)) << n << " at " << at;
    }
    EXPECT_FALSE(equals(stored, text + "x")) << n;
    if (n != 0) {
      EXPECT_FALSE(equals(stored, text.substr(0, n - 1))) << n;
    }
  }
}

TEST(FixedText, BytesAfterTheTextAreBlanks) {
  FixedText<9> stored;
  assign(stored, "ABCDEFGHI");
  assign(stored, "AB");
  EXPECT_EQ(stored.view(), "AB");
  EXPECT_EQ(std::string(stored.bytes, 9), "AB       ");
}

}  // namespace
}  // namespace unitrate
