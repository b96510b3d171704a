/*
 * Converts floats and integers to and from text so that a float read back has the bits it was
 * written with. write_value is the one formatter, which append_value and format_value wrap with a
 * local buffer; it lays out the digits and exponent that shortest_digits supplies. The parsers try
 * the special words or a short fast path first, then std::from_chars, and return either a number
 * or a message that quotes the text. A parse succeeds only if the whole text was used.
 */
#include "formats/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "formats/json_text.h"
#include "formats/reserved_text.h"
#include "formats/shortest_digits.h"

namespace unitrate::tool {

namespace {

constexpr std::uint32_t QUIET_NAN_BITS = 0x7fc00000;

std::uint32_t bits_of(const float& value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// All exponent bits are set and the fraction is not zero; with a zero fraction the pattern is an
// infinity.
bool is_nan_pattern(std::uint32_t bits) {
  return (bits & 0x7f800000U) == 0x7f800000U && (bits & 0x007fffffU) != 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char* write_value(char* at, const float& value) {
  // The bits are read before any floating-point operation on the value,
  // and NaNs are told by them: on 32-bit x86 the compiler may otherwise
  // take the bits from an x87 copy of the value, in which a signalling
  // NaN has become quiet.
  const std::uint32_t bits = bits_of(value);
  if (is_nan_pattern(bits)) {
    if (bits == QUIET_NAN_BITS) return put_text(at, "nan");
    char hex[16];
    // to_chars writes no "0x", so the prefix is put separately.
    const auto end = std::to_chars(hex, hex + sizeof hex, bits, 16).ptr;
    at = put_text(at, "nan:0x");
    at = put_repeated(at, '0', 8 - static_cast<std::size_t>(end - hex));
    return put_text(at, std::string_view(hex, static_cast<std::size_t>(end - hex)));
  }
  if (std::isinf(value)) return put_text(at, value > 0 ? "inf" : "-inf");
  const ShortestDigits shortest = shortest_digits(value);
  const std::string_view digits(shortest.digits, static_cast<std::size_t>(shortest.count));
  const int exponent = shortest.exponent;
  const int count = shortest.count;
  // The sign bit is asked for instead of value < 0, since negative zero is not below zero and
  // would lose its '-'.
  if (std::signbit(value)) *at++ = '-';
  if (value == 0 || (exponent >= -7 && exponent < 21)) {
    // Plain digits where people write numbers so (as JavaScript prints
    // them): 100000, 0.0001, 1200000.
    if (exponent < 0) {
      // For 0.0001 the digits are "1" and the exponent is -4, so three zeros go between the point
      // and the digit.
      at = put_text(at, "0.");
      at = put_repeated(at, '0', static_cast<std::size_t>(-exponent - 1));
      return put_text(at, digits);
    }
    // All digits lie before the point. For 1200000 the digits are "12" and the exponent is 6, so 6
    // + 1 - 2 = 5 zeros fill the rest.
    if (count <= exponent + 1) {
      at = put_text(at, digits);
      return put_repeated(at, '0', static_cast<std::size_t>(exponent + 1 - count));
    }
    // The point falls among the digits: 42.5 has the digits "425" and the exponent 1, so two
    // digits precede it.
    const int integer_digits = exponent + 1;
    const auto split = static_cast<std::size_t>(integer_digits);
    at = put_text(at, digits.substr(0, split));
    *at++ = '.';
    return put_text(at, digits.substr(split));
  }
  // An exponent for very large and small magnitudes: 1e-45, 3.4028235e+38.
  *at++ = digits.front();
  // A single digit gets no point, so the result is 1e-45 and not 1.e-45.
  if (count > 1) {
    *at++ = '.';
    at = put_text(at, digits.substr(1));
  }
  at = put_text(at, exponent < 0 ? "e-" : "e+");
  // Four bytes are enough, as the decimal exponent of a float has at most two digits.
  return std::to_chars(at, at + 4, exponent < 0 ? -exponent : exponent).ptr;
}

void append_value(std::string& out, const float& value) {
  char text[VALUE_TEXT_MOST];
  out.append(text, write_value(text, value));
}

std::string format_value(const float& value) {
  char text[VALUE_TEXT_MOST];
  // No NUL is written, so the returned end is what gives the length.
  return {text, write_value(text, value)};
}

std::variant<float, NumberError> parse_value(std::string_view text) {
  if (text == "inf") return from_bits(0x7f800000U);
  if (text == "-inf") return from_bits(0xff800000U);
  if (text == "nan") return from_bits(QUIET_NAN_BITS);
  constexpr std::string_view nan_bits_prefix = "nan:0x";
  if (text.starts_with(nan_bits_prefix)) {
    const std::string_view hex = text.substr(nan_bits_prefix.size());
    std::uint32_t bits = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    // Exactly eight digits that form a NaN are required, so nan:0x7f800000, the pattern of
    // infinity, is refused.
    if (hex.size() != 8 || error != std::errc() || end != hex.data() + hex.size() ||
        !is_nan_pattern(bits)) {
      return NumberError{json_quoted(text) +
                         " is not a NaN bit pattern (nan:0x and eight hex digits)"};
    }
    return from_bits(bits);
  }
  // A decimal: digits first (after an optional sign), so that the words
  // from_chars would also take ("infinity", "nan(...)") are not numbers here.
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  // Both "-.5" and ".5" pass this test, while "-", "." and "+1" do not.
  const bool starts_like_decimal =
      first < text.size() &&
      (is_digit(text[first]) ||
       (text[first] == '.' && first + 1 < text.size() && is_digit(text[first + 1])));
  float value = 0;
  // Text that fails the test gets a made-up from_chars failure, so that the checks below serve
  // both cases.
  const auto [end, error] = starts_like_decimal
                                ? std::from_chars(text.data(), text.data() + text.size(), value)
                                : std::from_chars_result{text.data(), std::errc::invalid_argument};
  // The range is checked before leftover text, so "1e99x" is reported as too large and not as
  // malformed.
  if (error == std::errc::result_out_of_range) {
    return NumberError{json_quoted(text) + " does not fit a float"};
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    return NumberError{json_quoted(text) + " is not a number"};
  }
  return value;
}

std::optional<std::int32_t> parse_plain_int32(std::string_view text) {
  // Nine digits reach at most 999999999, which is below the int32 limit of 2147483647; ten could
  // pass it.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::variant<std::int32_t, NumberError> parse_int32(std::string_view text) {
  // Most of the checks below matter only for what the fast path turns down, such as a '-' or ten
  // or more digits.
  if (const auto value = parse_plain_int32(text)) return *value;
  std::int32_t value = 0;
  const bool starts_like_integer =
      !text.empty() && (is_digit(text[0]) || (text[0] == '-' && text.size() > 1));
  const auto [end, error] = starts_like_integer
                                ? std::from_chars(text.data(), text.data() + text.size(), value)
                                : std::from_chars_result{text.data(), std::errc::invalid_argument};
  if (error == std::errc::result_out_of_range) {
    return NumberError{json_quoted(text) + " does not fit an int32"};
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    return NumberError{json_quoted(text) + " is not an integer"};
  }
  return value;
}

}  // namespace unitrate::tool
