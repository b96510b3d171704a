/*
 * Builds the table of record columns at compile time from the shared field list and looks columns
 * up by name. The overloads of column_of fill in the one member pointer that fits the field's type
 * and leave the others null.
 */
#include "records/record_columns.h"

namespace unitrate::tool {

namespace {

using R = RateFileRecord;

// A column from its field, its kind told by the member's type.
constexpr RecordColumn column_of(std::string_view name, FieldSpan field, std::int32_t R::*member) {
  return {name, ColumnKind::integer, field, member};
}

constexpr RecordColumn column_of(std::string_view name, FieldSpan field, std::string R::*member) {
  return {name, ColumnKind::text, field, nullptr, member};
}

constexpr RecordColumn column_of(std::string_view name, FieldSpan field, float R::*member) {
  return {name, ColumnKind::value, field, nullptr, nullptr, member};
}

constexpr std::array<RecordColumn, COLUMN_COUNT> make_columns() {
  std::array<RecordColumn, COLUMN_COUNT> columns{};
// Each entry goes to the index given by its column, so the order of the field list does not
// matter. The type of &R::name picks the overload.
#define UNITRATE_COLUMN(name, kind, offset, width, column) \
  columns[column] = column_of(#name, record_field::name, &R::name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_COLUMN)
#undef UNITRATE_COLUMN
  return columns;
}

}  // namespace

// constinit makes the compiler reject a table that would need set-up at run time.
constinit const std::array<RecordColumn, COLUMN_COUNT> RECORD_COLUMNS = make_columns();

std::optional<std::size_t> find_column(std::string_view name) {
  // Names compare exactly, case included.
  for (std::size_t i = 0; i < RECORD_COLUMNS.size(); ++i) {
    if (RECORD_COLUMNS[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace unitrate::tool
