#include "lookup/copy_padded.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace unitrate {
namespace {

constexpr char FILL = '\x7E';

// The reference: the bounded formatted print the field is defined by.
std::array<char, 48> formatted(int width, const std::string& source) {
  std::array<char, 48> buffer;
  buffer.fill(FILL);
  std::snprintf(buffer.data(), static_cast<std::size_t>(width) + 1, "%-*s", width, source.c_str());
  return buffer;
}

std::array<char, 48> padded(int width, const std::string& source) {
  std::array<char, 48> buffer;
  buffer.fill(FILL);
  copy_padded(buffer.data(), width, source);
  return buffer;
}

TEST(CopyPadded, WritesTheSameBytesAsTheFormattedPrint) {
  for (const int width : {0, 1, 5, 28}) {
    for (std::size_t length = 0; length <= 35; ++length) {
      std::string source;
      for (std::size_t i = 0; i < length; ++i) source += static_cast<char>('A' + i % 26);
      if (length > 2) source[1] = ' ';  // inner blanks are copied as they are
      if (length > 3) source[2] = '\xE9';
      EXPECT_EQ(padded(width, source), formatted(width, source))
          << "width " << width << ", length " << length;
    }
  }
}

TEST(CopyPadded, NegativeWidthWritesNothing) {
  const auto buffer = padded(-1, "ABC");
  for (const char c : buffer) EXPECT_EQ(c, FILL);
}

struct PaddedCase {
  int width;
  std::string source;
  std::string expected;  // the width + 1 bytes written
};

class CopyPaddedCases : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(CopyPaddedCases, WritesExactlyWidthPlusOneBytes) {
  const PaddedCase& c = GetParam();
  const auto buffer = padded(c.width, c.source);
  const std::size_t written = static_cast<std::size_t>(c.width) + 1;
  EXPECT_EQ(std::string(buffer.data(), written), c.expected);
  for (std::size_t i = written; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], FILL) << "byte " << i << " touched";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyPaddedCases,
    ::testing::Values(PaddedCase{28, "ABC", std::string("ABC") + std::string(25, ' ') + '\0'},
                      PaddedCase{28, "", std::string(28, ' ') + '\0'},
                      PaddedCase{28, std::string(28, 'x'), std::string(28, 'x') + '\0'},
                      PaddedCase{28, std::string(28, 'x') + "Z", std::string(28, 'x') + '\0'},
                      PaddedCase{5, "12345", std::string("12345") + '\0'},
                      PaddedCase{5, "7", std::string("7    ") + '\0'},
                      PaddedCase{5, "ABCDEF", std::string("ABCDE") + '\0'}));

}  // namespace
}  // namespace unitrate
