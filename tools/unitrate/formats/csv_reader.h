#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/input_cell.h"
#include "ratefile/rate_file_writer.h"

namespace unitrate::tool {

struct CsvRow {
  long line = 0;
  std::vector<InputCell> fields;
};

// Splits `data` into rows of fields by RFC 4180: fields separated by
// commas, rows by CRLF or LF; a field in double quotes may hold commas,
// line breaks and doubled quotes. Also skips a leading UTF-8 byte order
// mark, empty lines, and lines that begin with '#' before the first row
// (dump writes the file's header there). A quote inside an unquoted
// field, text after a closing quote, or a quoted field left open is an
// error at its place in `file`.
std::vector<CsvRow> read_csv(std::string_view data, std::string_view file);

// The records of a CSV table: a header row naming the columns of
// RECORD_COLUMNS (and "status", which is ignored) in any order, then one
// row per record with exactly as many fields. Fails at the first problem.
std::vector<RateFileRecord> records_from_csv(std::string_view data, std::string_view file);

}  // namespace unitrate::tool
