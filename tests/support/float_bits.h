#pragma once

#include <cstdint>
#include <cstring>

#include "common/always_inline.h"

namespace unitrate::testing {

// A float from its bit pattern, and back, for tests that compare values
// bit for bit. Always inlined, unoptimized test code too: on 32-bit x86 a
// float returned from an out-of-line call passes through an x87 register,
// whose load turns a signalling NaN into a quiet one.
UNITRATE_ALWAYS_INLINE float float_from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

UNITRATE_ALWAYS_INLINE std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace unitrate::testing
