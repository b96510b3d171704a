#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/input_cell.h"

namespace unitrate::tool {

struct CsvRow {
  long line = 0;
  std::vector<InputCell> fields;
};

// A second CSV reader, the plainest one: the whole input at once, one
// byte after another. The tests hold the tool's streaming reader to it.
//
// Splits `data` into rows of fields by RFC 4180: fields separated by
// commas, rows by CRLF or LF; a field in double quotes may hold commas,
// line breaks and doubled quotes. Also skips a leading UTF-8 byte order
// mark, empty lines, and lines that begin with '#' before the first row
// (dump writes the file's header there). A quote inside an unquoted
// field, text after a closing quote, or a quoted field left open is an
// error at its place in `file`.
std::vector<CsvRow> read_csv(std::string_view data, std::string_view file);

}  // namespace unitrate::tool
