/*
 * Checks both overloads of trim_blanks, for a string_view and for a NUL-terminated string, on the
 * same inputs. Only spaces and tabs at the ends go; carriage returns, line feeds, the byte 0xA0
 * and inner blanks stay. The result points into the caller's text, so it must not outlive that
 * text.
 */
#include "store/trim_blanks.h"

#include <gtest/gtest.h>

#include <string>

namespace unitrate {
namespace {

struct TrimCase {
  std::string input;
  std::string expected;
};

class TrimBlanksTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimBlanksTest, RemovesOnlyLeadingAndTrailingSpacesAndTabs) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(trim_blanks(std::string_view(c.input)), c.expected);
  EXPECT_EQ(trim_blanks(c.input.c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimBlanksTest,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{"   \t", ""},
                                           TrimCase{"  AB C\t", "AB C"}, TrimCase{"\tX", "X"},
                                           TrimCase{"X\r\n", "X\r\n"}, TrimCase{" \r ", "\r"},
                                           TrimCase{"\v\fA\xA0", "\v\fA\xA0"},
                                           TrimCase{"\t \tA\t \tB\t \t", "A\t \tB"},
                                           TrimCase{"A", "A"}, TrimCase{"\n", "\n"}));

TEST(TrimBlanks, NulTerminatedTextEndsAtItsFirstNul) {
  const char text[] = " AB \0 CD ";
  EXPECT_EQ(trim_blanks(text), "AB");
}

TEST(TrimBlanks, ResultIsAViewIntoTheInput) {
  const std::string text = "  AB ";
  const std::string_view trimmed = trim_blanks(std::string_view(text));
  // Two blanks are skipped at the front, so the view starts at byte 2 of the same storage.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(text, "  AB ");
}

}  // namespace
}  // namespace unitrate
