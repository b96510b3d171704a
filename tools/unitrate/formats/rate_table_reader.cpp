/*
 * Turns the rows of a CSV or JSON Lines stream into records, one a call. Both formats bring a row
 * to the same shape, an array with one cell pointer per record column, null where the row has
 * none, and hand it to build_record_reporting. A CSV header is read once, at the first call, and
 * gives the column of each field for the rows after it; a JSON row names its own columns. A row
 * with a problem is reported and passed over within the same call, so false means that the table
 * has ended or its CSV header was unusable.
 */
#include "formats/rate_table_reader.h"

#include "formats/json_text.h"
#include "records/record_builder.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t IGNORED = COLUMN_COUNT;  // the status column

std::string place(std::string_view file, long line, long column) {
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace

RateTableReader::RateTableReader(StreamInput& input, TableFormat format, InputErrors& errors)
    : input_(input), format_(format), errors_(errors), csv_(input) {}

void RateTableReader::report_at(long line, long column, const std::string& message) {
  errors_.add(place(input_.name(), line, column) + message);
}

bool RateTableReader::next(RateFileRecord& record) {
  return format_ == TableFormat::json ? next_json(record) : next_csv(record);
}

// Maps field positions to record columns in column_of_field_. It goes on after a bad name, so that
// several header problems are reported at once; rows are read through the map only if the result
// is true.
bool RateTableReader::read_csv_header() {
  // Set first, even if the header then fails: a later call must not take a data row for the
  // header.
  header_read_ = true;
  if (!csv_.next(row_)) {
    report_at(1, 1, "no header row naming the columns");
    return false;
  }
  if (!row_.error.empty()) {
    report_at(row_.error_line, row_.error_column, row_.error);
    return false;
  }
  std::array<bool, COLUMN_COUNT> named{};
  bool status_named = false;
  bool usable = true;
  for (std::size_t f = 0; f < row_.fields.size(); ++f) {
    const std::string_view name = trim_blanks(row_.fields[f]);
    const long line = row_.lines[f];
    const long column = row_.columns[f];
    if (name == STATUS_COLUMN) {
      if (status_named) {
        report_at(line, column, "repeated column status");
        usable = false;
      }
      status_named = true;
      // Ignored fields get an entry too: next_csv looks columns up by field position and compares
      // the number of entries with a row's field count.
      column_of_field_.push_back(IGNORED);
      continue;
    }
    const auto index = find_column(name);
    if (!index) {
      report_at(line, column, "unknown column " + json_quoted(name));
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
    // Only integer columns are required. Another column may be missing, and its cell then stays
    // null in the rows.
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
    if (!row_.error.empty()) {
      report_at(row_.error_line, row_.error_column, row_.error);
      continue;
    }
    if (row_.fields.size() != column_of_field_.size()) {
      // The place reported is the first field too many, or the last field there is: with five
      // names in the header, seven fields give index 5 and three fields give index 2.
      const std::size_t at = row_.fields.size() > column_of_field_.size() ? column_of_field_.size()
                                                                          : row_.fields.size() - 1;
      report_at(row_.lines[at], row_.columns[at],
                "row has " + std::to_string(row_.fields.size()) + " fields, the header names " +
                    std::to_string(column_of_field_.size()));
      continue;
    }
    RowCells cells{};
    for (std::size_t f = 0; f < row_.fields.size(); ++f) {
      const std::size_t column = column_of_field_[f];
      if (column == IGNORED) continue;
      // cells_ outlives the row, so its strings can reuse their storage; `cells` gets pointers
      // only for the columns this row has.
      InputCell& cell = cells_[column];
      cell.text.assign(row_.fields[f]);
      cell.line = row_.lines[f];
      cell.column = row_.columns[f];
      cells[column] = &cell;
    }
    if (build_record_reporting(cells, row_.line, file, record,
                               [&](const std::string& message) { errors_.add(message); })) {
      return true;
    }
  }
  return false;
}

bool RateTableReader::next_json(RateFileRecord& record) {
  const std::string_view file = input_.name();
  for (;;) {
    // One line, without its line feed.
    std::size_t end = input_.buffered().find('\n');
    while (end == std::string_view::npos && input_.read_more()) {
      end = input_.buffered().find('\n');
    }
    const std::string_view buffered = input_.buffered();
    if (buffered.empty() && end == std::string_view::npos) return false;
    const std::size_t length = end == std::string_view::npos ? buffered.size() : end;
    std::string_view line = buffered.substr(0, length);
    ++json_line_;
    if (json_line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    object_.members.clear();
    bool is_object = false;
    try {
      is_object = read_json_object_line(line, json_line_, file, object_);
    } catch (const ToolError& error) {
      // Consumed on this path too, or the loop would meet the same line again. For "{}" and a line
      // feed, length is 2 and 3 bytes go; a last line without a line feed has no extra byte.
      input_.consume(end == std::string_view::npos ? length : length + 1);
      ++rows_;
      // A line that failed to parse takes the place of the first object, so a header after it is
      // reported.
      json_first_object_ = false;
      errors_.add(error.message);
      continue;
    }
    input_.consume(end == std::string_view::npos ? length : length + 1);
    // A line without an object counts neither as a row nor as the first object, so a header may
    // still follow it.
    if (!is_object) continue;
    const bool first = json_first_object_;
    json_first_object_ = false;

    bool is_header = false;
    for (const JsonMember& member : object_.members) {
      is_header = is_header || member.key == "dataset_tag" || member.key == "unit_system";
    }
    if (is_header) {
      // The header that dump writes: checked for form only.
      if (!first) report_at(object_.line, 1, "a header object must be the first line");
      for (const JsonMember& member : object_.members) {
        if (member.key != "dataset_tag" && member.key != "unit_system") {
          report_at(object_.line, member.key_column,
                    "unknown key " + json_quoted(member.key) + " in the header object");
        }
      }
      continue;
    }
    ++rows_;
    RowCells cells{};
    bool status_named = false;
    bool usable = true;
    for (const JsonMember& member : object_.members) {
      if (member.key == STATUS_COLUMN) {
        if (status_named) {
          report_at(object_.line, member.key_column, "repeated key status");
          usable = false;
        }
        status_named = true;
        continue;
      }
      const auto column = find_column(member.key);
      if (!column) {
        report_at(object_.line, member.key_column, "unknown key " + json_quoted(member.key));
        usable = false;
        continue;
      }
      // The first value keeps its cell, and the row is rejected at the end.
      if (cells[*column] != nullptr) {
        report_at(object_.line, member.key_column, "repeated key " + json_quoted(member.key));
        usable = false;
        continue;
      }
      cells[*column] = &member.value;
    }
    // Called even after a bad key, so that problems in the cells are reported in the same pass.
    // The result alone is therefore not enough to accept the row.
    const bool whole =
        build_record_reporting(cells, object_.line, file, record,
                               [&](const std::string& message) { errors_.add(message); });
    if (whole && usable) return true;
  }
}

}  // namespace unitrate::tool
