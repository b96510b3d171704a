#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_writer.h"
#include "store/rate_record_fields.h"

namespace unitrate::tool {

// The columns of a rate table as the tool reads and writes it, in the
// order dump writes them: the fields of the record table, each placed at
// its column there. Each names one field of RateFileRecord.
enum class ColumnKind { integer, text, value };

struct RecordColumn {
  std::string_view name;
  ColumnKind kind;
  FieldSpan field;  // where the field lies in a file record
  std::int32_t RateFileRecord::*integer = nullptr;
  std::string RateFileRecord::*text = nullptr;
  float RateFileRecord::*value = nullptr;
};

inline constexpr std::size_t COLUMN_COUNT = RECORD_FIELD_COUNT;
extern const std::array<RecordColumn, COLUMN_COUNT> RECORD_COLUMNS;

// The column that dump adds and build accepts and ignores: the status is
// worked out from the other fields, never taken from the input.
inline constexpr std::string_view STATUS_COLUMN = "status";

// The position of a column named `name` in RECORD_COLUMNS, if any.
std::optional<std::size_t> find_column(std::string_view name);

}  // namespace unitrate::tool
