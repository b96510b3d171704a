#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv_stream_reader.h"
#include "tool_error.h"

namespace unitrate::tool {

// Reports an error of a table, with its place.
using ReportError = std::function<void(const Status& error)>;

// The columns that the header row of a CSV table names, by the one rule of
// every CSV table the tool reads (rate tables and query tables alike), so
// that what spreadsheets write is read the same way everywhere: a name is
// read trimmed of spaces and tabs and in any case ("Category", " code ");
// a field with a blank name is in no column, and must be blank in every
// row; a column named twice is an error. A name that the table does not
// know is the table's to judge: an error in a rate table, a column passed
// through in a query table.
class CsvHeader {
 public:
  // A field's column when its name is blank, or a name the table does not
  // know.
  static constexpr std::size_t UNNAMED = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t UNKNOWN = UNNAMED - 1;

  // The column that a name, given in lower case, stands for; nullopt for
  // a name that the table does not know.
  using FindColumn = std::function<std::optional<std::size_t>(std::string_view lower_case)>;
  // Judges a name that the table does not know (trimmed, as given, and
  // where it is): false after reporting it as an error.
  using JudgeUnknown = std::function<bool(std::string_view name, long line, long column)>;

  // Reads the header row of the table `file`, whose fields `delimiter`
  // separates; false after reporting an error (a repeated column, or an
  // unknown one that `judge` refuses).
  bool read(const CsvRowView& row, std::string_view file, char delimiter, const FindColumn& find,
            const JudgeUnknown& judge, const ReportError& report);

  // Whether the header names `column`; when it does not, reports "no
  // column NAME" at the header row's start, and what an unknown name that
  // holds a ';' or a tab says of the table's delimiter.
  bool require(std::size_t column, std::string_view name, const ReportError& report) const;

  std::size_t width() const { return columns_.size(); }
  std::size_t column_of(std::size_t field) const { return columns_[field]; }
  // A field's name, trimmed, as the header row gives it.
  const std::string& name(std::size_t field) const { return names_[field]; }

  // Reports each field of `row` in a column without a name that is not
  // blank; false if there is one.
  bool check_unnamed_fields(const CsvRowView& row, const ReportError& report) const;

 private:
  std::vector<std::size_t> columns_;
  std::vector<std::string> names_;
  std::vector<std::size_t> named_;
  std::string file_;
  long line_ = 0;
  std::string delimiter_hint_;  // of the first unknown name accepted that gives one
};

// What an unknown column's name says of the table: names joined by
// another separator than `delimiter` ("" when it says nothing).
std::string delimiter_hint(std::string_view name, char delimiter);

// Whether every field of a row is blank: an empty row that spreadsheets
// write, which every table passes over.
bool is_blank_row(const CsvRowView& row);

}  // namespace unitrate::tool
