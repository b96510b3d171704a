#include "formats/shortest_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace unitrate::tool {

namespace {

// Powers of ten up to the largest that keeps a float times it exact in a
// double (24 + 28 bits of 5^12 fit in 53).
constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr int MOST_PLACES = 12;

// 2^power for a power within the range of a normal double, from its bits
// (std::ldexp is a call into the maths library).
double power_of_two(int power) {
  const std::uint64_t bits = static_cast<std::uint64_t>(power + 1023) << 52;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Digits of `n` without its trailing zeros; returns how many were dropped.
int set_digits(std::uint32_t n, ShortestDigits& out) {
  const char* end = std::to_chars(out.digits, out.digits + sizeof out.digits, n).ptr;
  int count = static_cast<int>(end - out.digits);
  int dropped = 0;
  while (count > 1 && out.digits[count - 1] == '0') {
    --count;
    ++dropped;
  }
  out.count = count;
  return dropped;
}

// The common case, without the general algorithm: for a normal |value|
// below 2^24, the first number of decimal places at which the nearest
// decimal lies strictly inside the interval that rounds to the value.
// Fewest places means fewest digits, and the nearest decimal of that
// length is the one the general algorithm picks. Every product below is
// exact, so the comparisons are too; a decimal on the interval's edge or
// halfway between two (where the rules for ties decide) is left to the
// general algorithm. False when it does not apply.
bool digits_by_scaling(float magnitude, ShortestDigits& out) {
  std::uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased_exponent = static_cast<int>(bits >> 23);
  if (biased_exponent == 0 || magnitude >= 16777216.0f) return false;
  // Half the distance to the next float up, and down (a quarter of the
  // spacing when the value is a power of two: the floats below lie closer).
  const double half_up = power_of_two(biased_exponent - 151);
  const double half_down = (bits & 0x7fffffU) == 0 ? half_up / 2 : half_up;
  const double x = magnitude;
  for (int places = 0; places <= MOST_PLACES; ++places) {
    const double scale = POWERS_OF_TEN[places];
    const double scaled = x * scale;
    const double nearest = std::nearbyint(scaled);
    const double above = nearest - scaled;  // how far the decimal lies above the value
    const double limit = (above >= 0 ? half_up : half_down) * scale;
    const double distance = std::fabs(above);
    if (distance > limit) continue;
    if (distance == limit || distance == 0.5 || nearest < 1 || nearest >= 1e9) return false;
    const int dropped = set_digits(static_cast<std::uint32_t>(nearest), out);
    out.exponent = out.count + dropped - 1 - places;
    return true;
  }
  return false;
}

// The general case: std::to_chars's shortest scientific form.
void digits_by_to_chars(float magnitude, ShortestDigits& out) {
  char text[64];
  const char* end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
  const std::string_view scientific(text, static_cast<std::size_t>(end - text));
  const std::size_t e = scientific.find('e');
  out.count = 0;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') out.digits[out.count++] = c;
  }
  out.exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), end, out.exponent);
}

}  // namespace

ShortestDigits shortest_digits(float value) {
  const float magnitude = std::fabs(value);
  ShortestDigits out;
  if (!digits_by_scaling(magnitude, out)) digits_by_to_chars(magnitude, out);
  return out;
}

}  // namespace unitrate::tool
