/*
 * Maps the fields of a table's header row to column numbers, then answers questions about the
 * table from that map. CsvHeader::read must come first: it fills one entry per field in names_ and
 * columns_, and keeps the file and line that later errors are placed at. It appends without
 * clearing, so an object serves one header. require looks only at the known columns that read
 * collected.
 */
#include "formats/csv_header.h"

#include <algorithm>
#include <cctype>

#include "formats/json_text.h"
#include "store/trim_blanks.h"

namespace unitrate::tool {

namespace {

std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// The semicolon is tested first, so a name holding both separators gets that hint. With delimiter
// ',' a header "category;code" arrives as one name and gives it.
std::string delimiter_hint(std::string_view name, char delimiter) {
  if (delimiter != ';' && name.find(';') != std::string_view::npos) {
    return " (the header holds ';': a table separated by semicolons needs --delimiter ';')";
  }
  if (delimiter != '\t' && name.find('\t') != std::string_view::npos) {
    return " (the header holds tabs: a table separated by tabs needs --delimiter tab)";
  }
  return {};
}

bool is_blank_row(const CsvRowView& row) {
  return std::all_of(row.fields.begin(), row.fields.end(),
                     [](std::string_view field) { return trim_blanks(field).empty(); });
}

bool CsvHeader::read(const CsvRowView& row, std::string_view file, char delimiter,
                     const FindColumn& find, const JudgeUnknown& judge, const ReportError& report) {
  file_ = file;
  line_ = row.line;
  bool usable = true;
  for (std::size_t f = 0; f < row.fields.size(); ++f) {
    const std::string_view name = trim_blanks(row.fields[f]);
    names_.emplace_back(name);
    if (name.empty()) {
      columns_.push_back(UNNAMED);
      continue;
    }
    const auto column = find(lower_case(name));
    if (!column) {
      columns_.push_back(UNKNOWN);
      if (!judge(name, row.lines[f], row.columns[f])) {
        // The loop goes on after a refusal, so one pass judges every name in the header.
        usable = false;
      } else if (delimiter_hint_.empty()) {
        delimiter_hint_ = delimiter_hint(name, delimiter);
      }
      continue;
    }
    if (std::find(named_.begin(), named_.end(), *column) != named_.end()) {
      report(
          Status::at(file, row.lines[f], row.columns[f], "repeated column " + json_quoted(name)));
      usable = false;
    }
    // A repeated column is still entered, since columns_ must keep one entry per field for
    // column_of to match the row's positions.
    named_.push_back(*column);
    columns_.push_back(*column);
  }
  return usable;
}

bool CsvHeader::require(std::size_t column, std::string_view name,
                        const ReportError& report) const {
  if (std::find(named_.begin(), named_.end(), column) != named_.end()) return true;
  report(Status::at(file_, line_, 1, "no column " + std::string(name) + delimiter_hint_));
  return false;
}

bool CsvHeader::check_unnamed_fields(const CsvRowView& row, const ReportError& report) const {
  bool clean = true;
  // Bounded by both sizes, because a row may be wider or narrower than the header; fields past the
  // header's width are not looked at here.
  for (std::size_t f = 0; f < row.fields.size() && f < columns_.size(); ++f) {
    if (columns_[f] == UNNAMED && !trim_blanks(row.fields[f]).empty()) {
      report(Status::at(file_, row.lines[f], row.columns[f],
                        "text in a column that the header row does not name"));
      clean = false;
    }
  }
  return clean;
}

}  // namespace unitrate::tool
