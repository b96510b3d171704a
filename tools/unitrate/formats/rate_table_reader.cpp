#include "formats/rate_table_reader.h"

#include <algorithm>
#include <cctype>

#include "formats/json_scanner.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/row_limits.h"
#include "ratefile/record_decoder.h"
#include "records/record_builder.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t IGNORED = COLUMN_COUNT;  // a column that is not a field
constexpr std::size_t STATUS = COLUMN_COUNT + 1;
constexpr std::size_t UNNAMED = COLUMN_COUNT + 2;  // a blank name: its fields must be blank

// A column's name as the header row gives it, in any case ("Category").
std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// What an unknown column's name says of the table: names joined by
// another separator.
std::string unknown_column_hint(std::string_view name, char delimiter) {
  if (delimiter != ';' && name.find(';') != std::string_view::npos) {
    return " (the header holds ';': a table separated by semicolons needs --delimiter ';')";
  }
  if (delimiter != '\t' && name.find('\t') != std::string_view::npos) {
    return " (the header holds tabs: a table separated by tabs needs --delimiter tab)";
  }
  return {};
}

// Whether every field of a row is blank: an empty row that spreadsheets
// write, which holds no record.
bool is_blank_row(const CsvRowView& row) {
  for (const std::string_view field : row.fields) {
    if (!trim_blanks(field).empty()) return false;
  }
  return true;
}

// Rows whose status disagrees are reported up to this many; the rest are
// counted.
constexpr long STATUS_WARNINGS_MOST = 10;

constexpr std::string_view TAG_KEY = "dataset_tag";
constexpr std::string_view UNITS_KEY = "unit_system";

// Moves `scanner` past `text`, or fails.
void expect_text(JsonScanner& scanner, std::string_view text) {
  for (const char c : text) {
    scanner.expect(c, "expected " + json_quoted(text) + " in the header line");
  }
}

}  // namespace

RateTableReader::RateTableReader(InputFile& input, TableFormat format, InputErrors& errors,
                                 char delimiter)
    : input_(input),
      format_(format),
      errors_(errors),
      delimiter_(delimiter),
      csv_(input, delimiter),
      json_lines_(input) {
  csv_.on_comment([this](long line, std::string_view text) { read_header_comment(line, text); });
}

// The comment line that dump writes before the header row:
// # dataset_tag "SMP", unit_system "MET" (JSON strings). Other comments
// are passed over.
void RateTableReader::read_header_comment(long line, std::string_view text) {
  constexpr std::string_view start = "# dataset_tag ";
  if (header_ || !text.starts_with(start)) return;
  try {
    JsonScanner scanner(text, line, input_.name());
    expect_text(scanner, start);
    Header header;
    header.line = line;
    if (scanner.peek() != '"') scanner.error("expected the dataset tag as a quoted text");
    header.tag = scanner.string();
    expect_text(scanner, ", unit_system ");
    if (scanner.peek() != '"') scanner.error("expected the unit system as a quoted text");
    header.units = scanner.string();
    if (!scanner.at_end()) scanner.error("text after the unit system");
    header_ = std::move(header);
  } catch (const ToolError& error) {
    errors_.add(error.status);
  }
}

// The header object of a JSON Lines table, checked for form.
void RateTableReader::read_header_object() {
  Header header;
  header.line = object_.line;
  for (const JsonMember& member : object_.members) {
    const bool tag = member.key == TAG_KEY;
    if (!tag && member.key != UNITS_KEY) {
      report_at(object_.line, member.key_column,
                "unknown key " + json_quoted(member.key) + " in the header object");
      continue;
    }
    if (member.value.source != CellSource::json_string) {
      report_at(member.value.line, member.value.column, member.key + ": expected a string");
      continue;
    }
    (tag ? header.tag : header.units) = member.value.text;
  }
  header_ = std::move(header);
}

long RateTableReader::unreported_status_disagreements() const {
  return std::max(status_disagreements_ - STATUS_WARNINGS_MOST, 0L);
}

// A status given in the table is checked, never taken: the file holds the
// status that the other fields give. Not a number is an error; a number
// that disagrees is a warning. False after an error.
bool RateTableReader::check_status(const InputCell* cell, const RateFileRecord& record) {
  if (cell == nullptr || cell->source == CellSource::json_null) return true;
  const std::string_view text = trim_blanks(cell->text);
  if (text.empty() && cell->source == CellSource::csv_field) return true;
  const Result<std::int32_t> given = parse_int32(text);
  if (!given.ok()) {
    report_at(cell->line, cell->column,
              std::string(STATUS_COLUMN) + ": " + given.status().message());
    return false;
  }
  const std::int32_t status = status_of_results(record.result_text, !record.result_code.empty(),
                                                record.value1, record.value2);
  if (*given == status) return true;
  if (++status_disagreements_ <= STATUS_WARNINGS_MOST) {
    errors_.warn(Status::at(input_.name(), cell->line, cell->column,
                            "warning: status " + std::string(text) + " differs from " +
                                std::to_string(status) +
                                ", what the other fields give; the file takes " +
                                std::to_string(status))
                     .text());
  }
  return true;
}

void RateTableReader::report_at(long line, long column, const std::string& message) {
  errors_.add(Status::at(input_.name(), line, column, message));
}

bool RateTableReader::next(RateFileRecord& record) {
  return format_ == TableFormat::json ? next_json(record) : next_csv(record);
}

bool RateTableReader::read_csv_header() {
  header_read_ = true;
  if (!csv_.next(row_)) {
    report_at(1, 1, "no header row naming the columns");
    return false;
  }
  empty_ = false;
  if (!row_.error.ok()) {
    errors_.add(row_.error);
    return false;
  }
  std::array<bool, COLUMN_COUNT> named{};
  bool status_named = false;
  bool usable = true;
  for (std::size_t f = 0; f < row_.fields.size(); ++f) {
    const std::string_view name = trim_blanks(row_.fields[f]);
    const std::string lower = lower_case(name);
    const long line = row_.lines[f];
    const long column = row_.columns[f];
    if (name.empty()) {
      column_of_field_.push_back(UNNAMED);
      continue;
    }
    if (lower == STATUS_COLUMN) {
      if (status_named) {
        report_at(line, column, "repeated column status");
        usable = false;
      }
      status_named = true;
      column_of_field_.push_back(STATUS);
      continue;
    }
    const auto index = find_column(lower);
    if (!index) {
      report_at(line, column,
                "unknown column " + json_quoted(name) + unknown_column_hint(name, delimiter_));
      usable = false;
      column_of_field_.push_back(IGNORED);
      continue;
    }
    if (named[*index]) {
      report_at(line, column, "repeated column " + json_quoted(name));
      usable = false;
    }
    named[*index] = true;
    column_of_field_.push_back(*index);
  }
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    if (RECORD_COLUMNS[i].kind == ColumnKind::integer && !named[i]) {
      report_at(row_.line, 1, "no column " + std::string(RECORD_COLUMNS[i].name));
      usable = false;
    }
  }
  return usable;
}

bool RateTableReader::next_csv(RateFileRecord& record) {
  if (!header_read_ && !read_csv_header()) header_failed_ = true;
  // Rows cannot be read without their columns.
  if (header_failed_) return false;
  const std::string_view file = input_.name();
  while (csv_.next(row_)) {
    ++rows_;
    if (!row_.error.ok()) {
      errors_.add(row_.error);
      continue;
    }
    if (is_blank_row(row_)) continue;
    if (const Status problem = row_width_problem(row_, column_of_field_.size(), file);
        !problem.ok()) {
      errors_.add(problem);
      continue;
    }
    RowCells cells{};
    const InputCell* status = nullptr;
    bool usable = true;
    for (std::size_t f = 0; f < row_.fields.size(); ++f) {
      const std::size_t column = column_of_field_[f];
      if (column < COLUMN_COUNT) {
        InputCell& cell = cells_[column];
        cell.text.assign(row_.fields[f]);
        cell.line = row_.lines[f];
        cell.column = row_.columns[f];
        cells[column] = &cell;
      } else if (column == STATUS) {
        status_cell_.text.assign(row_.fields[f]);
        status_cell_.line = row_.lines[f];
        status_cell_.column = row_.columns[f];
        status = &status_cell_;
      } else if (column == UNNAMED && !trim_blanks(row_.fields[f]).empty()) {
        report_at(row_.lines[f], row_.columns[f],
                  "text in a column that the header row does not name");
        usable = false;
      }
    }
    if (build_record_reporting(cells, row_.line, file, record,
                               [&](const Status& error) { errors_.add(error); }) &&
        check_status(status, record) && usable) {
      return true;
    }
  }
  return false;
}

bool RateTableReader::next_json(RateFileRecord& record) {
  const std::string_view file = input_.name();
  std::string_view line;
  while (json_lines_.next(line)) {
    bool is_object = false;
    Status error;
    if (json_lines_.too_long()) {
      error = Status::at(file, json_lines_.line(), 1,
                         "line is longer than " + std::to_string(ROW_BYTES_MOST) +
                             " bytes, the most a row may hold");
    } else {
      try {
        is_object = read_json_object_line(line, json_lines_.line(), file, object_);
      } catch (const ToolError& e) {
        error = e.status;
      }
    }
    if (!error.ok()) {
      empty_ = false;
      ++rows_;
      json_first_object_ = false;
      errors_.add(error);
      continue;
    }
    if (!is_object) continue;
    empty_ = false;
    const bool first = json_first_object_;
    json_first_object_ = false;

    bool is_header = false;
    for (const JsonMember& member : object_.members) {
      is_header = is_header || member.key == TAG_KEY || member.key == UNITS_KEY;
    }
    if (is_header) {
      if (first) {
        read_header_object();
      } else {
        report_at(object_.line, 1, "a header object must be the first line");
      }
      continue;
    }
    ++rows_;
    RowCells cells{};
    const InputCell* status = nullptr;
    bool usable = true;
    for (const JsonMember& member : object_.members) {
      if (member.key == STATUS_COLUMN) {
        if (status != nullptr) {
          report_at(object_.line, member.key_column, "repeated key status");
          usable = false;
        }
        status = &member.value;
        continue;
      }
      const auto column = find_column(member.key);
      if (!column) {
        report_at(object_.line, member.key_column, "unknown key " + json_quoted(member.key));
        usable = false;
        continue;
      }
      if (cells[*column] != nullptr) {
        report_at(object_.line, member.key_column, "repeated key " + json_quoted(member.key));
        usable = false;
        continue;
      }
      cells[*column] = &member.value;
    }
    const bool whole = build_record_reporting(cells, object_.line, file, record,
                                              [&](const Status& error) { errors_.add(error); });
    if (whole && check_status(status, record) && usable) return true;
  }
  return false;
}

}  // namespace unitrate::tool
