#include "commands/build_command.h"

#include <vector>

#include "formats/csv_reader.h"
#include "formats/json_lines_reader.h"
#include "formats/json_text.h"
#include "io/file_io.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_builder.h"
#include "records/record_columns.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t IGNORED = COLUMN_COUNT;  // the status column

std::vector<RateFileRecord> records_from_csv(std::string_view data, std::string_view file) {
  const std::vector<CsvRow> rows = read_csv(data, file);
  if (rows.empty()) fail_at(file, 1, 1, "no header row naming the columns");

  // Which column of RECORD_COLUMNS each field of a row fills.
  const CsvRow& header = rows.front();
  std::vector<std::size_t> column_of_field;
  std::array<bool, COLUMN_COUNT> named{};
  bool status_named = false;
  for (const InputCell& name_cell : header.fields) {
    const std::string_view name = trim_blanks(std::string_view(name_cell.text));
    if (name == STATUS_COLUMN) {
      if (status_named) fail_at(file, name_cell.line, name_cell.column, "repeated column status");
      status_named = true;
      column_of_field.push_back(IGNORED);
      continue;
    }
    const auto column = find_column(name);
    if (!column) {
      fail_at(file, name_cell.line, name_cell.column, "unknown column " + json_quoted(name));
    }
    if (named[*column]) {
      fail_at(file, name_cell.line, name_cell.column, "repeated column " + json_quoted(name));
    }
    named[*column] = true;
    column_of_field.push_back(*column);
  }
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    if (RECORD_COLUMNS[i].kind == ColumnKind::integer && !named[i]) {
      fail_at(file, header.line, 1, "no column " + std::string(RECORD_COLUMNS[i].name));
    }
  }

  std::vector<RateFileRecord> records;
  records.reserve(rows.size() - 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.fields.size() != column_of_field.size()) {
      const InputCell& at = row.fields.size() > column_of_field.size()
                                ? row.fields[column_of_field.size()]
                                : row.fields.back();
      fail_at(file, at.line, at.column,
              "row has " + std::to_string(row.fields.size()) + " fields, the header names " +
                  std::to_string(column_of_field.size()));
    }
    RowCells cells{};
    for (std::size_t f = 0; f < row.fields.size(); ++f) {
      if (column_of_field[f] != IGNORED) cells[column_of_field[f]] = &row.fields[f];
    }
    records.push_back(build_record(cells, row.line, file));
  }
  return records;
}

// The first line may be the header object that dump writes; build takes
// the header from its options, so that object is only checked for form.
bool is_header_object(const JsonObjectLine& line) {
  for (const JsonMember& member : line.members) {
    if (member.key == "dataset_tag" || member.key == "unit_system") return true;
  }
  return false;
}

std::vector<RateFileRecord> records_from_json(std::string_view data, std::string_view file) {
  const std::vector<JsonObjectLine> lines = read_json_lines(data, file);
  std::vector<RateFileRecord> records;
  records.reserve(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const JsonObjectLine& line = lines[l];
    if (is_header_object(line)) {
      if (l != 0) fail_at(file, line.line, 1, "a header object must be the first line");
      for (const JsonMember& member : line.members) {
        if (member.key != "dataset_tag" && member.key != "unit_system") {
          fail_at(file, line.line, member.key_column,
                  "unknown key " + json_quoted(member.key) + " in the header object");
        }
      }
      continue;
    }
    RowCells cells{};
    bool status_named = false;
    for (const JsonMember& member : line.members) {
      if (member.key == STATUS_COLUMN) {
        if (status_named) fail_at(file, line.line, member.key_column, "repeated key status");
        status_named = true;
        continue;
      }
      const auto column = find_column(member.key);
      if (!column) {
        fail_at(file, line.line, member.key_column, "unknown key " + json_quoted(member.key));
      }
      if (cells[*column] != nullptr) {
        fail_at(file, line.line, member.key_column, "repeated key " + json_quoted(member.key));
      }
      cells[*column] = &member.value;
    }
    records.push_back(build_record(cells, line.line, file));
  }
  return records;
}

}  // namespace

int run_build(const BuildOptions& options) {
  const RateFileHeader header{header_text(options.tag, "--tag"),
                              header_text(options.units, "--units")};
  const std::string data = read_whole_file(options.input);
  const TableFormat format = options.format.value_or(format_of_file_name(options.input));
  const std::vector<RateFileRecord> records = format == TableFormat::json
                                                  ? records_from_json(data, options.input)
                                                  : records_from_csv(data, options.input);
  replace_file(options.output, encode_rate_file(header, records));
  return 0;
}

}  // namespace unitrate::tool
