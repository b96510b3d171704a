#pragma once

#include <cstring>

namespace unitrate {

// Copies a float's four bytes unchanged. A plain assignment may move the
// value through an x87 register on 32-bit x86, which turns a signalling
// NaN into a quiet one; a stored value must keep every bit.
inline void copy_float_bits(float& to, const float& from) noexcept {
  std::memcpy(&to, &from, sizeof to);
}

}  // namespace unitrate
