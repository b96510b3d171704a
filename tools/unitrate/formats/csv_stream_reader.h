#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_file.h"
#include "tool_error.h"

namespace unitrate::tool {

// One row of a CSV input, as views that stay valid until the next row is
// read. `columns[i]` is where field i begins (bytes from 1) on line
// `lines[i]`. A row that breaks the CSV rules has an `error` at its place
// (its fields are then not all there); the reader then goes on after the
// row's line.
struct CsvRowView {
  long line = 0;
  std::vector<std::string_view> fields;
  std::vector<long> lines;
  std::vector<long> columns;
  Status error;
};

// The error of a row of the table `file` whose fields do not match its
// header row's, at the first field beyond the header's, or the row's last
// when it has too few; ok when they match. The same wording for every
// table the tool reads.
Status row_width_problem(const CsvRowView& row, std::size_t header_width, std::string_view file);

// Reads CSV (RFC 4180: CRLF or LF, or CR alone when no line feed comes in
// the first 64 KiB; quoted fields with doubled quotes and line breaks, a
// leading byte order mark, empty lines and '#' comment lines before the
// first row skipped) row by row from a stream, without
// allocating per row once the first rows have been read: unquoted fields
// are views into the input's buffer, quoted ones are decoded into buffers
// kept from row to row. Each byte is scanned once, however many reads a
// row takes; a row over ROW_BYTES_MOST bytes or ROW_FIELDS_MOST fields
// (row_limits.h) is an error, and the rest of it is passed over without keeping
// it. `delimiter` separates fields (a comma, or a semicolon as some
// spreadsheets write).
class CsvStreamReader {
 public:
  explicit CsvStreamReader(InputFile& input, char delimiter = ',');

  // The next row, or false at the end of the input.
  bool next(CsvRowView& row);

  // Called with each comment line before the first row (its line number,
  // and its text from the '#' on, without the line break), as it is
  // passed over; a comment line too long to keep is not given.
  void on_comment(std::function<void(long, std::string_view)> handler) {
    comment_handler_ = std::move(handler);
  }

 private:
  // Where the scan of the current row stands, kept across reads.
  enum class Step { before_row, comment, field_start, unquoted, quoted, after_quote, line_rest };
  enum class Scan { more, need_more, row, end };

  Scan scan(std::string_view data, CsvRowView& row);
  Scan skip_before_row(std::string_view data, CsvRowView& row);
  Scan skip_comment(std::string_view data);
  Scan start_field(std::string_view data, CsvRowView& row);
  Scan scan_unquoted(std::string_view data, CsvRowView& row);
  Scan scan_quoted(std::string_view data, CsvRowView& row);
  Scan after_quote(std::string_view data, CsvRowView& row);
  Scan end_field(std::string_view data, CsvRowView& row);
  Scan skip_line_rest(std::string_view data, CsvRowView& row);
  Scan end_row(std::string_view data, CsvRowView& row);
  long column_at(std::size_t at) const;
  static void rebase_fields(CsvRowView& row, const char* before, std::size_t size,
                            const char* after);
  std::size_t line_break_at(std::string_view data, std::size_t i) const;
  void set_error(CsvRowView& row, long line, long column, std::string message) const;
  void check_size(CsvRowView& row);
  void drop_scanned();
  void reset_row();

  InputFile& input_;
  char delimiter_;
  std::array<bool, 256> syntax_{};  // the delimiter, quote, CR and LF
  bool started_ = false;
  bool ended_ = false;
  bool first_row_seen_ = false;
  char line_end_ = '\n';  // '\r' for a table whose lines end in CR alone
  long next_line_ = 1;    // the line the next row's scan starts on
  std::function<void(long, std::string_view)> comment_handler_;
  std::size_t comment_start_ = 0;
  bool comment_dropped_ = false;

  Step step_ = Step::before_row;
  std::size_t pos_ = 0;         // scanned so far, from the buffer's start
  std::size_t row_start_ = 0;   // where the row's first field begins
  std::size_t dropped_ = 0;     // bytes of the row consumed before its end
  std::size_t line_start_ = 0;  // where the current line begins
  long line_ = 1;
  std::size_t field_start_ = 0;
  long open_line_ = 0;  // where the quoted field being read opened
  long open_column_ = 0;
  // Decoded quoted fields, by their order in the row; a deque, so that
  // adding one leaves the views of the others valid.
  std::deque<std::string> unquoted_;
  std::size_t quoted_count_ = 0;
};

}  // namespace unitrate::tool
