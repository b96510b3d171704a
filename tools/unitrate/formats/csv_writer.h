#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ratefile/rate_file_writer.h"

namespace unitrate::tool {

// Appends `text` as one CSV field: in double quotes, with quotes doubled,
// when it holds a comma, a quote, a carriage return or a line feed; as it
// is otherwise. Bytes are written unchanged, whatever their encoding.
void append_csv_field(std::string& out, std::string_view text);
// The same written at `at`, at most csv_field_most(text.size()) bytes;
// returns the end.
char* write_csv_field(char* at, std::string_view text);
inline constexpr std::size_t csv_field_most(std::size_t size) { return 2 * size + 2; }

// The rate file's header as a comment line before the column names (build
// skips it), its texts written as JSON strings so that any byte keeps it
// on one line; then the row naming the columns of RECORD_COLUMNS and
// status.
void append_csv_header(std::string& out, std::string_view tag, std::string_view unit);
// The row naming the columns alone, for a plain CSV table.
void append_csv_column_names(std::string& out);

// One record as a CSV row in the order of the header row; an absent value
// is an empty field.
void append_csv_record(std::string& out, const RateFileRecord& record, std::int32_t status);

}  // namespace unitrate::tool
