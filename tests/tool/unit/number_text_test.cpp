// Number text: the forms the tool writes and reads, and that every float
// bit pattern survives writing and reading back.
#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "float_patterns.h"
#include "support/float_bits.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using testing::CaseName;
using testing::patterns_of_every_class;
using unitrate::testing::bits_of;
using unitrate::testing::float_from_bits;

// The bit pattern that `text` reads as, or the error's message.
std::string read_as(std::string_view text) {
  // Success and failure both come back as one string, so a table row can expect either a bit
  // pattern or an error message in the same field.
  const Result<float> parsed = parse_value(text);
  if (!parsed.ok()) return parsed.status().message();
  // "0x", eight digits and the closing NUL take 11 of the 16 bytes.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(bits_of(*parsed)));
  return hex;
}

// The input is given as bits and not as a float literal, because a literal cannot spell out a
// particular NaN pattern.
struct FormatCase {
  const char* name;
  std::uint32_t bits;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The pairs around a limit matter most. 0x33d6bf95 is the float nearest 1e-7 and is still a plain
// decimal; one pattern lower turns to an exponent. Beyond the shortest digits a whole number is
// filled with zeros: 2^64 is 18446744073709551616, but 18446744 and twelve zeros already read back
// as the same float. Just one NaN pattern here, 0x7fc00000, is the bare word; the others carry
// their bits, or they could not be told apart when read.
const FormatCase FORMAT_CASES[] = {
    {"zero", 0x00000000, "0"},
    {"negative zero", 0x80000000, "-0"},
    {"one and a half", 0x3fc00000, "1.5"},
    {"tenth", 0x3dcccccd, "0.1"},
    {"absent value", 0xc479c000, "-999"},
    {"two to the 24th", 0x4b800000, "16777216"},
    {"ten to the 10th", 0x501502f9, "10000000000"},
    // Plain decimals wherever a person would write one (1e-7 <= |x| <
    // 1e21), an exponent only beyond.
    {"hundred thousand", 0x47c35000, "100000"},
    {"ten thousandth", 0x38d1b717, "0.0001"},
    {"one point two million", 0x49927c00, "1200000"},
    {"millionth", 0x358637bd, "0.000001"},
    {"ten millionth", 0x33d6bf95, "0.0000001"},
    {"just below ten millionth", 0x33d6bf94, "9.9999994e-8"},
    {"ten to the 20th", 0x60ad78ec, "100000000000000000000"},
    {"ten to the 21st", 0x6258d727, "1e+21"},
    {"negative hundred thousand", 0xc7c35000, "-100000"},
    {"two to the 64th", 0x5f800000, "18446744000000000000"},
    {"a fraction with an integer part", 0x42f6e979, "123.456"},
    {"negative small", 0xb3d6bf94, "-9.9999994e-8"},
    {"smallest subnormal", 0x00000001, "1e-45"},
    {"largest subnormal", 0x007fffff, "1.1754942e-38"},
    {"smallest normal", 0x00800000, "1.1754944e-38"},
    {"largest normal", 0x7f7fffff, "3.4028235e+38"},
    {"lowest normal", 0xff7fffff, "-3.4028235e+38"},
    {"infinity", 0x7f800000, "inf"},
    {"negative infinity", 0xff800000, "-inf"},
    {"quiet NaN", 0x7fc00000, "nan"},
    {"negative quiet NaN", 0xffc00000, "nan:0xffc00000"},
    {"quiet NaN with a payload", 0x7fc00001, "nan:0x7fc00001"},
    {"signalling NaN", 0x7f800001, "nan:0x7f800001"},
    {"all ones", 0xffffffff, "nan:0xffffffff"},
};

class NumberTextFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberTextFormats, ShortestTextAndWords) {
  // The whole text is compared, so a form that reads back correctly but is spelled differently
  // still fails.
  EXPECT_EQ(format_value(float_from_bits(GetParam().bits)), GetParam().text);
}

// The last argument makes each test's name from its case. GoogleTest wants these names unique
// within a suite, so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextFormats, ::testing::ValuesIn(FORMAT_CASES), CaseName());

struct ReadCase {
  const char* name;
  const char* text;
  std::string result;  // bit pattern, or the error message
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Underflow and overflow differ: a number too small becomes a zero that keeps its sign, one too
// large is an error. Half the smallest subnormal is 2^-150, about 7.006e-46, so 7e-46 reads as
// zero and 7.1e-46 as 0x00000001. At the top, 3.4028235677973366e38 lies just under the midpoint
// between the largest float and 2^128, so it still rounds down. A plus sign is taken before a
// digit or a point, but not before a word or another sign, and messages quote the text with its
// sign.
const ReadCase READ_CASES[] = {
    {"integer", "42", "0x42280000"},
    {"negative zero", "-0", "0x80000000"},
    {"leading point", ".5", "0x3f000000"},
    {"negative leading point", "-.5", "0xbf000000"},
    {"exponent", "1e3", "0x447a0000"},
    {"upper-case exponent with sign", "2.5E+1", "0x41c80000"},
    {"rounded to the nearest float", "0.1", "0x3dcccccd"},
    {"many digits", "3.14159265358979323846264338327950288", "0x40490fdb"},
    {"largest float, rounded down", "3.4028235677973366e38", "0x7f7fffff"},
    {"smallest subnormal", "1.4e-45", "0x00000001"},
    {"below half the smallest subnormal", "1e-50", "0x00000000"},
    {"negative, below half the smallest subnormal", "-1e-50", "0x80000000"},
    {"just below half the smallest subnormal", "7e-46", "0x00000000"},
    {"just above half the smallest subnormal", "7.1e-46", "0x00000001"},
    {"tiny with many leading zeros", "-0.000000000000000000000000000000000000000000000001",
     "0x80000000"},
    {"tiny beyond any exponent", "123e-10000000", "0x00000000"},
    {"tiny beyond a 64-bit exponent", "-1e-99999999999999999999999", "0x80000000"},
    {"huge mantissa, tiny exponent", "12345678901234567890e-80", "0x00000000"},
    {"infinity", "inf", "0x7f800000"},
    {"negative infinity", "-inf", "0xff800000"},
    {"quiet NaN", "nan", "0x7fc00000"},
    {"NaN by its bits", "nan:0xffc00001", "0xffc00001"},
    {"NaN by upper-case bits", "nan:0x7F800001", "0x7f800001"},
    {"beyond the largest float", "3.5e38", "\"3.5e38\" does not fit a float"},
    {"far beyond", "-1e39", "\"-1e39\" does not fit a float"},
    {"empty", "", "\"\" is not a number"},
    {"sign alone", "-", "\"-\" is not a number"},
    {"plus sign", "+1", "0x3f800000"},
    {"plus sign before a point", "+.5", "0x3f000000"},
    {"plus and minus", "+-1", "\"+-1\" is not a number"},
    {"plus alone", "+", "\"+\" is not a number"},
    {"plus before a word", "+inf", "\"+inf\" is not a number"},
    {"out of range before trailing text", "1e-50x", "\"1e-50x\" is not a number"},
    {"trailing text", "1.5x", "\"1.5x\" is not a number"},
    {"blank around", " 1", "\" 1\" is not a number"},
    {"cut exponent", "1e", "\"1e\" is not a number"},
    {"hex float", "0x1p3", "\"0x1p3\" is not a number"},
    {"word from_chars would take", "infinity", "\"infinity\" is not a number"},
    {"upper-case word", "NaN", "\"NaN\" is not a number"},
    {"NaN with a C payload", "nan(1)", "\"nan(1)\" is not a number"},
    {"NaN bits of infinity", "nan:0x7f800000",
     "\"nan:0x7f800000\" is not a NaN bit pattern (nan:0x and eight hex digits)"},
    {"NaN bits of a number", "nan:0x3f800000",
     "\"nan:0x3f800000\" is not a NaN bit pattern (nan:0x and eight hex digits)"},
    {"seven hex digits", "nan:0x7fc0000",
     "\"nan:0x7fc0000\" is not a NaN bit pattern (nan:0x and eight hex digits)"},
    {"nine hex digits", "nan:0x7fc000000",
     "\"nan:0x7fc000000\" is not a NaN bit pattern (nan:0x and eight hex digits)"},
    {"not hex", "nan:0x7fc0000g",
     "\"nan:0x7fc0000g\" is not a NaN bit pattern (nan:0x and eight hex digits)"},
};

class NumberTextReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NumberTextReads, ValuesAndErrors) { EXPECT_EQ(read_as(GetParam().text), GetParam().result); }

INSTANTIATE_TEST_SUITE_P(Cases, NumberTextReads, ::testing::ValuesIn(READ_CASES), CaseName());

struct IntegerCase {
  const char* name;
  const char* text;
  std::string result;  // the value, or the error message
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

// Bad form and bad range have separate messages: "2147483648" is a well-formed integer that does
// not fit, while "1.0" is refused for its form although its value is whole. The range is lopsided,
// so 2147483648 is refused but -2147483648 is taken.
const IntegerCase INTEGER_CASES[] = {
    {"zero", "0", "0"},
    {"negative zero", "-0", "0"},
    {"leading zeros", "007", "7"},
    {"largest", "2147483647", "2147483647"},
    {"lowest", "-2147483648", "-2147483648"},
    {"one beyond the largest", "2147483648", "\"2147483648\" does not fit an int32"},
    {"one beyond the lowest", "-2147483649", "\"-2147483649\" does not fit an int32"},
    {"empty", "", "\"\" is not an integer"},
    {"sign alone", "-", "\"-\" is not an integer"},
    {"plus sign", "+1", "1"},
    {"plus sign, beyond the largest", "+2147483648", "\"+2147483648\" does not fit an int32"},
    {"plus and minus", "+-1", "\"+-1\" is not an integer"},
    {"plus alone", "+", "\"+\" is not an integer"},
    {"two signs", "--1", "\"--1\" is not an integer"},
    {"decimal point", "1.0", "\"1.0\" is not an integer"},
    {"exponent", "1e3", "\"1e3\" is not an integer"},
    {"trailing blank", "1 ", "\"1 \" is not an integer"},
    {"hex", "0x10", "\"0x10\" is not an integer"},
};

class Int32TextReads : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(Int32TextReads, ValuesAndErrors) {
  const Result<std::int32_t> parsed = parse_int32(GetParam().text);
  // The value is turned back into text so that both outcomes compare with the one result string;
  // "007" therefore expects "7".
  EXPECT_EQ(parsed.ok() ? std::to_string(*parsed) : parsed.status().message(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, Int32TextReads, ::testing::ValuesIn(INTEGER_CASES), CaseName());

// A decimal as its significant digits and the power of ten of the first
// one: "0.0015" and "1.5e-3" are both {"15", -3}. Zero is {"0", 0}.
struct Decimal {
  std::string digits;
  // Counted from the first significant digit, not from the decimal point: 123.456 is {"123456",
  // 2}.
  int exponent = 0;
  // Comparing member by member works only because decimal_of_text strips zeros at both ends;
  // otherwise "15" and "150" could stand for the same number.
  bool operator==(const Decimal&) const = default;
};

// The failure message switches its stream to hex for the bit pattern, so std::dec is needed here
// to keep the exponent decimal.
std::ostream& operator<<(std::ostream& os, const Decimal& d) {
  return os << d.digits << " e" << std::dec << d.exponent;
}

// Expects the text of a finite number, since words such as "inf" would be taken for digits. The
// sign is dropped, so the result describes the magnitude alone.
Decimal decimal_of_text(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  int power = 0;
  if (const std::size_t e = text.find('e'); e != std::string_view::npos) {
    // stoi takes the sign and leading zeros that exponents are written with, so "+21" gives 21 and
    // "-08" gives -8.
    power = std::stoi(std::string(text.substr(e + 1)));
    text = text.substr(0, e);
  }
  const std::size_t point = text.find('.');
  // Without a point the whole mantissa is integer digits: "100000" has 6, "0.0015" has 1.
  int integer_digits = static_cast<int>(point == std::string_view::npos ? text.size() : point);
  std::string digits;
  for (const char c : text) {
    if (c != '.') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  // Zero has no first significant digit to count from, so it gets one fixed form, and "0" and
  // "0e+00" compare equal.
  if (first == std::string::npos) return {"0", 0};
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  // For "0.0015" the digits are "00015" with three leading zeros, so the exponent is 1 - 1 - 3 + 0
  // = -3. For "1.5e-3" it is 1 - 1 - 0 - 3 = -3, the same.
  return {digits, integer_digits - 1 - static_cast<int>(first) + power};
}

// What the standard library's shortest form says: the fewest digits that
// read back, the nearest of them to the value.
Decimal shortest_by_standard_library(float value) {
  char text[64];
  // No precision is passed, which is what asks to_chars for the shortest form. It writes no
  // closing NUL, so the end pointer gives the length. A float in this form needs far fewer than 64
  // characters.
  const char* end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  return decimal_of_text(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void expect_shortest(std::uint32_t bits, int& failures) {
  const float value = float_from_bits(bits);
  // Infinities and NaNs are written as words and have no digits to compare. The random sample does
  // hit them.
  if (!std::isfinite(value)) return;
  const std::string text = format_value(value);
  const Decimal written = decimal_of_text(text);
  const Decimal shortest = shortest_by_standard_library(value);
  // Comparing digits and exponent leaves the notation free: "100000" and "1e+05" agree. Digits of
  // the right length that are not the nearest still differ.
  if (written == shortest) return;
  // Every failure is counted but only the first ten are described, so a broken writer does not
  // flood the log. The caller must check the count at the end.
  if (++failures <= 10) {
    ADD_FAILURE() << std::hex << "0x" << bits << " is written as \"" << text << "\" (" << written
                  << "), the shortest nearest digits are " << shortest;
  }
}

// The digits are the shortest, and the nearest of that length, over a
// random sample and over runs of neighbouring floats where the digits'
// length or the spacing of floats changes (powers of two and of ten, 2^24,
// where whole numbers stop being exact, and the amounts of a rate table).
TEST(NumberTextShortest, DigitsAreTheShortestNearest) {
  int failures = 0;
  std::mt19937 random(20261223);
  // The generator's result type may be wider than 32 bits, hence the cast. Its values cover the
  // full 32-bit range, so every pattern can be drawn.
  for (int i = 0; i < 1 << 20; ++i) expect_shortest(static_cast<std::uint32_t>(random()), failures);
  for (const float start : {1e-7f, 0.001f, 0.1f, 0.5f, 1.0f, 9.99f, 100.0f, 1000.0f, 4096.0f,
                            99999.99f, 1e6f, 8388000.0f, 16777000.0f, 1e9f, 3e38f}) {
    const std::uint32_t from = bits_of(start);
    // Stepping the bit pattern by one steps to the neighbouring float. From 16777000 the floats
    // are 1 apart, so the run passes 2^24 after 216 steps and goes on where they are 2 apart.
    for (std::uint32_t bits = from; bits < from + (1 << 15); ++bits) {
      expect_shortest(bits, failures);
      // Setting the top bit gives the same magnitude with a minus sign.
      expect_shortest(bits | 0x80000000U, failures);
    }
  }
  EXPECT_EQ(failures, 0);
}

void expect_round_trip(std::uint32_t bits, int& failures) {
  const std::string text = format_value(float_from_bits(bits));
  const Result<float> parsed = parse_value(text);
  // Bits are compared, not floats: a NaN is unequal to itself, and 0 equals -0, so == would fail
  // good cases and pass a lost sign. The ok() test comes first because a failed result has no
  // value to read.
  const bool same = parsed.ok() && bits_of(*parsed) == bits;
  if (same) return;
  if (++failures <= 10) {
    ADD_FAILURE() << std::hex << "0x" << bits << " is written as \"" << text
                  << "\", which reads back as " << read_as(text);
  }
}

TEST(NumberTextRoundTrip, EveryClassOfBitPatternSurvives) {
  int failures = 0;
  // The chosen patterns make sure of classes that a random draw would seldom or never reach, such
  // as the zeros.
  for (const std::uint32_t bits : patterns_of_every_class()) expect_round_trip(bits, failures);
  EXPECT_EQ(failures, 0);
}

// A large sample of all 2^32 patterns, the same on every run (a fixed
// seed), so that a failure can be repeated.
TEST(NumberTextRoundTrip, ARandomSampleOfBitPatternsSurvives) {
  std::mt19937 random(20261222);
  int failures = 0;
  // About a million draws, one for every 4096 of the possible patterns.
  for (int i = 0; i < 1 << 20; ++i)
    expect_round_trip(static_cast<std::uint32_t>(random()), failures);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace unitrate::tool
