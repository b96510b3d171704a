#pragma once

#include <array>
#include <vector>

#include "formats/csv_stream_reader.h"
#include "formats/input_cell.h"
#include "formats/input_errors.h"
#include "formats/json_lines_reader.h"
#include "formats/table_format.h"
#include "io/stream_input.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_columns.h"

namespace unitrate::tool {

// Reads the records of a rate table row by row from a stream, so that
// memory does not grow with the table. CSV: a header row naming the
// columns of RECORD_COLUMNS (and "status", which is ignored) in any order,
// then one row per record with exactly as many fields. JSON Lines: one
// object per line whose keys name columns; a first line with dataset_tag
// and unit_system is the header that dump writes. Every problem is
// reported to `errors` with its place and the reader goes on at the next
// row (a CSV header that cannot be read ends the table). A record is
// returned only from a row without any problem.
class RateTableReader {
 public:
  RateTableReader(StreamInput& input, TableFormat format, InputErrors& errors);

  // The next whole record; false at the end of the table.
  bool next(RateFileRecord& record);
  // The rows read so far (records and rows with errors).
  long rows() const { return rows_; }

 private:
  bool next_csv(RateFileRecord& record);
  bool next_json(RateFileRecord& record);
  bool read_csv_header();
  void report_at(long line, long column, const std::string& message);

  StreamInput& input_;
  TableFormat format_;
  InputErrors& errors_;
  long rows_ = 0;
  // CSV
  CsvStreamReader csv_;
  CsvRowView row_;
  bool header_read_ = false;
  bool header_failed_ = false;
  std::vector<std::size_t> column_of_field_;
  std::array<InputCell, COLUMN_COUNT> cells_;
  // JSON Lines
  long json_line_ = 0;
  bool json_first_object_ = true;
  JsonObjectLine object_;
};

}  // namespace unitrate::tool
