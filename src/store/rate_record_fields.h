#pragma once

#include <array>
#include <cstddef>

namespace unitrate {

// How a field of a rate record is held: a 32-bit signed integer, a
// single-precision real, or a text in a fixed-width field.
enum class FieldKind { int32, float32, text };

// The one table of a rate record's fields. Every form of the record is
// made from it: the in-memory RateRecord, the file layout and its
// decoder, the writer's RateFileRecord and the tool's columns.
//
// One row per field, in the order RateRecord declares them:
//
//   X(name, kind, offset, width, column)
//
// offset and width: where the field lies in the 153-byte file record. The
// file's order differs from the rows' and is given by the offsets alone.
// column: the field's place in the tool's tables, which name the key's
// fields first, in the order the API takes them (category, code,
// subcategory), as get and query do.
//
// Users define X, expand UNITRATE_RATE_RECORD_FIELDS(X), then undefine X.
// clang-format off
#define UNITRATE_RATE_RECORD_FIELDS(X)       \
  X(category,    int32,     0,  4,  0)       \
  X(code,        int32,    33,  4,  1)       \
  X(subcategory, int32,    29,  4,  2)       \
  X(label1,      text,      4, 25,  3)       \
  X(label2,      text,     41, 25,  4)       \
  X(selector1,   text,     37,  4,  5)       \
  X(selector2,   text,     66, 29,  6)       \
  X(selector3,   text,     95,  6,  7)       \
  X(selector4,   text,    101,  9,  8)       \
  X(result_text, text,    110, 29,  9)       \
  X(result_code, text,    139,  6, 10)       \
  X(value1,      float32, 145,  4, 11)       \
  X(value2,      float32, 149,  4, 12)
// clang-format on

// One field's row as a value, for checks and loops over the fields.
struct RecordFieldRow {
  FieldKind kind;
  std::size_t offset;
  std::size_t width;
  std::size_t column;
};

#define UNITRATE_FIELD_ROW(name, kind, offset, width, column) \
  RecordFieldRow{FieldKind::kind, offset, width, column},
inline constexpr std::array RECORD_FIELD_ROWS = {UNITRATE_RATE_RECORD_FIELDS(UNITRATE_FIELD_ROW)};
#undef UNITRATE_FIELD_ROW

inline constexpr std::size_t RECORD_FIELD_COUNT = RECORD_FIELD_ROWS.size();

// Whether the columns number the fields 0, 1, 2, ... each exactly once.
constexpr bool record_field_columns_are_distinct() {
  for (std::size_t column = 0; column < RECORD_FIELD_COUNT; ++column) {
    std::size_t rows = 0;
    for (const RecordFieldRow& row : RECORD_FIELD_ROWS) rows += row.column == column ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(record_field_columns_are_distinct());

}  // namespace unitrate
