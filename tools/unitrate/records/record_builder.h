#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "formats/input_cell.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_columns.h"
#include "tool_error.h"

namespace unitrate::tool {

// The cells of one input row by column of RECORD_COLUMNS; nullptr where
// the input has no such column (or, in JSON Lines, no such key).
using RowCells = std::array<const InputCell*, COLUMN_COUNT>;

// Builds the record of one row, or fails at the offending cell of `file`:
// - category, subcategory and code: required decimal int32s (in JSON a
//   number, or a string that holds one, as for reals);
// - texts: trimmed of spaces and tabs, as the library reads them; each
//   must fit its field with a terminating NUL and hold no NUL itself; a
//   missing text is empty;
// - value1 and value2: a real (see number_text.h); missing, blank or
//   null is absent (-999.0).
RateFileRecord build_record(const RowCells& cells, long row_line, std::string_view file);

// The same, going on past a bad cell: each bad cell's error (as the one
// above) goes to `report`, and the result says whether the record is
// whole.
bool build_record_reporting(const RowCells& cells, long row_line, std::string_view file,
                            RateFileRecord& record,
                            const std::function<void(const Status&)>& report);

// A header text (tag or unit system) that fits its 4-byte field with a
// NUL, trimmed; fails naming `option`.
std::string header_text(std::string_view text, std::string_view option);

}  // namespace unitrate::tool
