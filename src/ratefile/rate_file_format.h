#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ratefile/little_endian.h"
#include "store/rate_record_fields.h"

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

// RateFileRecord: where each field of the record table lies.
namespace record_field {
#define UNITRATE_FIELD_SPAN(name, kind, offset, width, column) \
  inline constexpr FieldSpan name{offset, width};
UNITRATE_RATE_RECORD_FIELDS(UNITRATE_FIELD_SPAN)
#undef UNITRATE_FIELD_SPAN
}  // namespace record_field

// Whether the table's fields cover the record exactly, each byte by one
// field, and each number takes four bytes.
constexpr bool record_fields_tile_the_record() {
  for (std::size_t byte = 0; byte < RECORD_SIZE; ++byte) {
    int covering = 0;
    for (const RecordFieldRow& row : RECORD_FIELD_ROWS) {
      if (byte >= row.offset && byte < row.offset + row.width) ++covering;
    }
    if (covering != 1) return false;
  }
  for (const RecordFieldRow& row : RECORD_FIELD_ROWS) {
    if (row.offset + row.width > RECORD_SIZE) return false;
    if (row.kind != FieldKind::text && row.width != 4) return false;
  }
  return true;
}
static_assert(record_fields_tile_the_record());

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
  return read_int32_le(base + field.offset);
}

}  // namespace unitrate
