// copy_padded against the bounded formatted print that defines the field,
// at the two widths the lookup uses: 28 from a 29-byte result text and 5
// from a 6-byte result code.
#include "lookup/copy_padded.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "store/fixed_text.h"

namespace unitrate {
namespace {

constexpr char FILL = '\x7E';
using Buffer = std::array<char, 48>;

// The reference: the bounded formatted print the field is defined by.
Buffer formatted(int width, const std::string& source) {
  Buffer buffer;
  buffer.fill(FILL);
  std::snprintf(buffer.data(), static_cast<std::size_t>(width) + 1, "%-*s", width, source.c_str());
  return buffer;
}

template <std::size_t WIDTH, std::size_t W>
Buffer padded(const std::string& source) {
  FixedText<W> stored;
  assign(stored, source);
  Buffer buffer;
  buffer.fill(FILL);
  copy_padded<WIDTH>(buffer.data(), stored.bytes);
  return buffer;
}

// Every length a stored text can have, with an inner blank and a byte
// above 0x7F, which are copied as they are.
template <std::size_t WIDTH, std::size_t W>
void expect_same_bytes_as_the_formatted_print() {
  for (std::size_t length = 0; length <= W; ++length) {
    std::string source;
    for (std::size_t i = 0; i < length; ++i) source += static_cast<char>('A' + i % 26);
    if (length > 2) source[1] = ' ';
    if (length > 3) source[2] = '\xE9';
    EXPECT_EQ((padded<WIDTH, W>(source)), formatted(static_cast<int>(WIDTH), source))
        << "width " << WIDTH << ", length " << length;
  }
}

TEST(CopyPadded, WritesTheSameBytesAsTheFormattedPrint) {
  expect_same_bytes_as_the_formatted_print<28, 29>();
  expect_same_bytes_as_the_formatted_print<5, 6>();
}

struct PaddedCase {
  std::string name;
  std::string source;
  std::string expected;  // the width + 1 bytes written
};

class ResultTextField : public ::testing::TestWithParam<PaddedCase> {};
class ResultCodeField : public ::testing::TestWithParam<PaddedCase> {};

void expect_written_exactly(const Buffer& buffer, const std::string& expected) {
  EXPECT_EQ(std::string(buffer.data(), expected.size()), expected);
  for (std::size_t i = expected.size(); i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], FILL) << "byte " << i << " touched";
  }
}

TEST_P(ResultTextField, WritesExactly29Bytes) {
  expect_written_exactly(padded<28, 29>(GetParam().source), GetParam().expected);
}

TEST_P(ResultCodeField, WritesExactly6Bytes) {
  expect_written_exactly(padded<5, 6>(GetParam().source), GetParam().expected);
}

std::string case_name(const ::testing::TestParamInfo<PaddedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultTextField,
    ::testing::Values(PaddedCase{"Short", "ABC", std::string("ABC") + std::string(25, ' ') + '\0'},
                      PaddedCase{"Empty", "", std::string(28, ' ') + '\0'},
                      PaddedCase{"Exact", std::string(28, 'x'), std::string(28, 'x') + '\0'},
                      PaddedCase{"WholeField", std::string(28, 'x') + "Z",
                                 std::string(28, 'x') + '\0'}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultCodeField,
    ::testing::Values(PaddedCase{"Exact", "12345", std::string("12345") + '\0'},
                      PaddedCase{"OneDigit", "7", std::string("7    ") + '\0'},
                      PaddedCase{"WholeField", "ABCDEF", std::string("ABCDE") + '\0'}),
    case_name);

}  // namespace
}  // namespace unitrate
