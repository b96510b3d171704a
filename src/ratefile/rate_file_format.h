#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace unitrate {

// The layout of the rate file: an 8-byte header, then 153-byte records
// back to back, with no count and no trailer. Integers are little-endian
// int32, reals little-endian IEEE binary32, texts fixed-width fields.

// Where a field lies within the header or a record.
struct FieldSpan {
  std::size_t offset;
  std::size_t width;
};

inline constexpr std::size_t HEADER_SIZE = 8;
inline constexpr std::size_t RECORD_SIZE = 153;

// RateFileHeader
namespace header_field {
inline constexpr FieldSpan dataset_tag{0, 4};
inline constexpr FieldSpan unit_system{4, 4};
}  // namespace header_field

// RateFileRecord
namespace record_field {
inline constexpr FieldSpan category{0, 4};
inline constexpr FieldSpan label1{4, 25};
inline constexpr FieldSpan subcategory{29, 4};
inline constexpr FieldSpan code{33, 4};
inline constexpr FieldSpan selector1{37, 4};
inline constexpr FieldSpan label2{41, 25};
inline constexpr FieldSpan selector2{66, 29};
inline constexpr FieldSpan selector3{95, 6};
inline constexpr FieldSpan selector4{101, 9};
inline constexpr FieldSpan result_text{110, 29};
inline constexpr FieldSpan result_code{139, 6};
inline constexpr FieldSpan value1{145, 4};
inline constexpr FieldSpan value2{149, 4};
}  // namespace record_field

static_assert(record_field::value2.offset + record_field::value2.width == RECORD_SIZE);

// The stored form of an absent value: -999.0 (bits 0xC479C000).
inline constexpr float ABSENT_VALUE = -999.0F;
// The unit system of a metric file, and the result text of a deletion.
inline constexpr std::string_view METRIC_UNIT_SYSTEM = "MET";
inline constexpr std::string_view DELETE_MARKER = "DELETE";

// The text of a fixed field: its bytes up to the first NUL, or all of them
// if it holds none (never more than the field), without leading and
// trailing blanks.
std::string_view read_fixed_text(const unsigned char* field_start, std::size_t width) noexcept;

inline std::string_view read_fixed_text(const unsigned char* base, FieldSpan field) noexcept {
  return read_fixed_text(base + field.offset, field.width);
}

inline std::int32_t read_int32(const unsigned char* base, FieldSpan field) noexcept {
  const unsigned char* p = base + field.offset;
  const std::uint32_t bits =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

// Copies the four bytes into a float unchanged, so that every bit pattern,
// signalling NaNs included, survives.
inline float read_float32(const unsigned char* base, FieldSpan field) noexcept {
  const auto bits = static_cast<std::uint32_t>(read_int32(base, field));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace unitrate
