/*
 * Builds test inputs for float code as raw 32-bit patterns: a grid of signs, exponents and
 * mantissas, then the powers of ten with their neighbours; patterns found in both parts stay in
 * the list twice.
 */
#include "float_patterns.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace unitrate::tool::testing {

std::vector<std::uint32_t> patterns_of_every_class() {
  std::vector<std::uint32_t> patterns;
  for (const std::uint32_t sign : {0U, 0x80000000U}) {
    for (std::uint32_t exponent = 0; exponent <= 0xff; ++exponent) {
      for (const std::uint32_t mantissa : {0x000000U, 0x000001U, 0x000002U, 0x3fffffU, 0x400000U,
                                           0x400001U, 0x555555U, 0x7ffffeU, 0x7fffffU}) {
        // Sign in bit 31, exponent from bit 23: exponent 0x7f with mantissa 0 gives 0x3f800000,
        // which is 1.0F.
        patterns.push_back(sign | (exponent << 23) | mantissa);
      }
    }
  }
  for (int power = -45; power <= 38; ++power) {
    // strtof, not std::stof, which refuses the subnormal powers.
    const std::string text = "1e" + std::to_string(power);
    const float nearest = std::strtof(text.c_str(), nullptr);
    std::uint32_t bits;
    std::memcpy(&bits, &nearest, sizeof bits);
    // Adjacent patterns are adjacent floats: 1e-45 rounds to pattern 1, with neighbours 0 and 2.
    for (const std::uint32_t b : {bits - 1, bits, bits + 1}) {
      patterns.push_back(b);
      patterns.push_back(b | 0x80000000U);
    }
  }
  return patterns;
}

}  // namespace unitrate::tool::testing
