/*
 * Checks how read_fixed_text turns a fixed-width field into text. Each case's bytes are followed
 * by extra ones while the size passed is the field's alone, so a read past the end would change
 * the result.
 */
#include "ratefile/rate_file_format.h"

#include <gtest/gtest.h>

#include <string>

namespace unitrate {
namespace {

struct FieldCase {
  std::string field;  // exactly the field's bytes
  std::string expected;
};

class FixedTextFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FixedTextFieldTest, ReadsUpToTheFirstNulOrTheFieldEndThenTrims) {
  const FieldCase& c = GetParam();
  // Bytes right after the field must never be taken into the text.
  const std::string bytes = c.field + "OVERRUN";
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(read_fixed_text(base, c.field.size()), c.expected);
}

// Blanks and tabs are trimmed but CR and LF stay: "\tA\r\n\0" gives "A\r\n". Fields with an inner
// NUL need an explicit length, since a plain literal would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedTextFieldTest,
    ::testing::Values(FieldCase{std::string("AB\0\0", 4), "AB"}, FieldCase{"ABCD", "ABCD"},
                      FieldCase{std::string("AB\0XYZ", 6), "AB"},
                      FieldCase{std::string(25, ' '), ""},
                      FieldCase{std::string("  X\t") + std::string(21, '\0'), "X"},
                      FieldCase{std::string("\0ABC", 4), ""},
                      FieldCase{std::string(" A B ") + std::string(24, '\0'), "A B"},
                      FieldCase{std::string("\tA\r\n\0", 5), "A\r\n"},
                      FieldCase{std::string(4, '\0'), ""}, FieldCase{" MET", "MET"},
                      FieldCase{std::string("MET\0", 4), "MET"},
                      FieldCase{std::string(28, 'Q') + "R", std::string(28, 'Q') + "R"}));

}  // namespace
}  // namespace unitrate
