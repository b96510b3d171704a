#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "io/stream_input.h"

namespace unitrate::tool {

// One row of a CSV input, as views that stay valid until the next row is
// read. `columns[i]` is where field i begins (bytes from 1) on line
// `lines[i]`. A row that breaks the CSV rules has `error` set, with its
// place; the reader then goes on at the next line.
struct CsvRowView {
  long line = 0;
  std::vector<std::string_view> fields;
  std::vector<long> lines;
  std::vector<long> columns;
  std::string error;
  long error_line = 0;
  long error_column = 0;
};

// Reads CSV (RFC 4180, as read_csv does: CRLF or LF, quoted fields with
// doubled quotes and line breaks, a leading byte order mark, empty lines
// and '#' comment lines before the first row skipped) row by row from a
// stream, without allocating per row once the first rows have been read:
// unquoted fields are views into the input's buffer, quoted ones are
// decoded into buffers kept from row to row.
class CsvStreamReader {
 public:
  explicit CsvStreamReader(StreamInput& input) : input_(input) {}

  // The next row, or false at the end of the input.
  bool next(CsvRowView& row);

 private:
  enum class Parse { row, need_more, end };
  Parse parse_row(std::string_view data, bool at_end, CsvRowView& row, std::size_t& used);

  StreamInput& input_;
  // Decoded quoted fields, by field index; a deque, so that adding one
  // leaves the views of the others valid.
  std::deque<std::string> unquoted_;
  long line_ = 1;
  bool first_row_seen_ = false;
  bool started_ = false;
};

}  // namespace unitrate::tool
