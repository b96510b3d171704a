#pragma once

#include <cstdint>
#include <cstring>

namespace unitrate {

// The numbers of the rate file: 32-bit little-endian integers and IEEE
// binary32 reals, read and written byte by byte, so that neither the
// host's byte order nor the alignment of the bytes matters. Compilers turn
// the shifts into a single load or store on little-endian hosts.

inline std::uint32_t read_uint32_le(const unsigned char* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void write_uint32_le(unsigned char* p, std::uint32_t bits) noexcept {
  p[0] = static_cast<unsigned char>(bits);
  p[1] = static_cast<unsigned char>(bits >> 8);
  p[2] = static_cast<unsigned char>(bits >> 16);
  p[3] = static_cast<unsigned char>(bits >> 24);
}

// Two's complement both ways.
inline std::int32_t read_int32_le(const unsigned char* p) noexcept {
  return static_cast<std::int32_t>(read_uint32_le(p));
}

inline void write_int32_le(unsigned char* p, std::int32_t value) noexcept {
  write_uint32_le(p, static_cast<std::uint32_t>(value));
}

// The four bytes are copied into or out of the float's storage unchanged,
// so that every bit pattern survives, signalling NaNs included. The float
// is passed by reference: as a value it could pass through an x87
// register, whose loads turn a signalling NaN into a quiet one.
inline void read_float32_le(const unsigned char* p, float& value) noexcept {
  const std::uint32_t bits = read_uint32_le(p);
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&value, &bits, sizeof value);
}

inline void write_float32_le(unsigned char* p, const float& value) noexcept {
  std::uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  write_uint32_le(p, bits);
}

}  // namespace unitrate
