#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/csv_header.h"
#include "formats/csv_stream_reader.h"
#include "formats/input_cell.h"
#include "formats/input_errors.h"
#include "formats/json_lines_reader.h"
#include "formats/table_format.h"
#include "io/input_file.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_columns.h"

namespace unitrate::tool {

// Reads the records of a rate table row by row from a stream, so that
// memory does not grow with the table. CSV: a header row naming the
// columns of RECORD_COLUMNS (and "status") in any order, read as every
// CSV table's header is (formats/csv_header.h: any case, columns without
// a name passed over); then one row per record with exactly as many
// fields, rows of blank fields alone passed over. JSON Lines: one
// object per line whose keys name columns; a first line with dataset_tag
// and unit_system is the header that dump writes. Every problem is
// reported to `errors` with its place and the reader goes on at the next
// row (a CSV header that cannot be read ends the table). A record is
// returned only from a row without any problem.
//
// The table's own header, as dump writes it (a comment line
// `# dataset_tag "SMP", unit_system "MET"` before the CSV header row, or
// the first JSON Lines object), is read as well; a status column is
// checked against the status that the other fields give.
class RateTableReader {
 public:
  // `delimiter` separates a CSV table's fields.
  RateTableReader(InputFile& input, TableFormat format, InputErrors& errors, char delimiter = ',');

  // The next whole record; false at the end of the table.
  bool next(RateFileRecord& record);
  // The rows read so far (records and rows with errors).
  long rows() const { return rows_; }

  // What the table's header names, and its line; known once next() has
  // been called.
  struct Header {
    std::optional<std::string> tag;
    std::optional<std::string> units;
    long line = 0;
  };
  const std::optional<Header>& header() const { return header_; }
  // Whether the table had anything to read: a header or a row (CSV: the
  // row naming the columns).
  bool empty() const { return empty_; }
  // Rows whose status disagrees with the other fields: the first few are
  // reported as warnings, these are the rest, counted only.
  long unreported_status_disagreements() const;

 private:
  bool next_csv(RateFileRecord& record);
  bool next_json(RateFileRecord& record);
  bool read_csv_header();
  void read_header_comment(long line, std::string_view text);
  void read_header_object();
  bool check_status(const InputCell* cell, const RateFileRecord& record);
  void report_at(long line, long column, const std::string& message);

  InputFile& input_;
  TableFormat format_;
  InputErrors& errors_;
  char delimiter_;
  long rows_ = 0;
  std::optional<Header> header_;
  bool empty_ = true;
  long status_disagreements_ = 0;
  InputCell status_cell_;
  // CSV
  CsvStreamReader csv_;
  CsvRowView row_;
  bool header_read_ = false;
  bool header_failed_ = false;
  CsvHeader columns_;
  std::array<InputCell, COLUMN_COUNT> cells_;
  // JSON Lines
  JsonLineReader json_lines_;
  bool json_first_object_ = true;
  JsonObjectLine object_;
};

}  // namespace unitrate::tool
