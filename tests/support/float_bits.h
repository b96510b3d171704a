#pragma once

#include <cstdint>
#include <cstring>

namespace unitrate::testing {

// A float from its bit pattern, and back, for tests that compare values
// bit for bit. Defined here, so that calls inline: on 32-bit x86 a float
// returned from an out-of-line call passes through an x87 register, whose
// load turns a signalling NaN into a quiet one.
inline float float_from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace unitrate::testing
