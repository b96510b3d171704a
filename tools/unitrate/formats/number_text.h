#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tool_error.h"

namespace unitrate::tool {

// Numbers as the tool writes and reads them in CSV and JSON Lines.
//
// A real is written in the shortest decimal form that reads back as the
// same single-precision number: in plain digits for magnitudes from 1e-7
// up to below 1e21 ("42.5", "-0", "100000", "0.0001", "1200000"), with an
// exponent beyond ("1e-45", "3.4028235e+38"). The values that
// have no decimal form are written as words: "inf", "-inf", "nan" for the
// quiet NaN 0x7fc00000, and "nan:0x" with all eight hex digits of the bit
// pattern for any other NaN, so that every bit pattern survives. The value
// is taken by reference: a float passed by value may go through an x87
// register on 32-bit x86, which makes a signalling NaN quiet.
std::string format_value(const float& value);
// The same text, appended to `out`, or written at `at` (at most
// VALUE_TEXT_MOST bytes; returns the end).
void append_value(std::string& out, const float& value);
inline constexpr std::size_t VALUE_TEXT_MOST = 32;
char* write_value(char* at, const float& value);

// Reads a real in any of the forms above, or any decimal number (with an
// optional sign, '+' too, and exponent): rounded to the nearest float, so
// that one nearer to zero than to the smallest subnormal is zero, its
// sign kept; only one beyond the largest float is an error, whose
// message says what the text is not (the caller names the place).
Result<float> parse_value(std::string_view text);

// Reads a decimal int32 (an optional '-' or '+' and digits).
Result<std::int32_t> parse_int32(std::string_view text);
// The usual integer, one to nine digits and nothing else (which cannot
// overflow), without the general parser; nothing for any other text.
std::optional<std::int32_t> parse_plain_int32(std::string_view text);

}  // namespace unitrate::tool
