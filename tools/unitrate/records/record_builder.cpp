#include "records/record_builder.h"

#include <functional>
#include <string>

#include "formats/json_text.h"
#include "formats/number_text.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

[[noreturn]] void fail_cell(std::string_view file, const InputCell& cell,
                            const RecordColumn& column, std::string_view message) {
  fail_at(file, cell.line, cell.column, std::string(column.name) + ": " + std::string(message));
}

std::string text_value(std::string_view file, const InputCell& cell, const RecordColumn& column) {
  if (cell.source == CellSource::json_number || cell.source == CellSource::json_null) {
    fail_cell(file, cell, column, "expected a string");
  }
  const std::string_view text = trim_blanks(cell.text);
  if (text.find('\0') != std::string_view::npos) {
    fail_cell(file, cell, column, "text holds a NUL byte, which would end it in the file");
  }
  const std::size_t room = column.field.width - 1;
  if (text.size() > room) {
    fail_cell(file, cell, column,
              "text of " + std::to_string(text.size()) + " bytes does not fit (at most " +
                  std::to_string(room) + ")");
  }
  return std::string(text);
}

std::int32_t integer_value(std::string_view file, const InputCell* cell, const RecordColumn& column,
                           long row_line) {
  if (cell == nullptr) fail_at(file, row_line, 1, std::string(column.name) + ": missing");
  if (cell->source == CellSource::json_null) fail_cell(file, *cell, column, "expected an integer");
  const std::string_view text = trim_blanks(cell->text);
  if (text.empty()) fail_cell(file, *cell, column, "missing");
  const auto parsed = parse_int32(text);
  if (const auto* error = std::get_if<NumberError>(&parsed)) {
    fail_cell(file, *cell, column, error->message);
  }
  return std::get<std::int32_t>(parsed);
}

float real_value(std::string_view file, const InputCell* cell, const RecordColumn& column) {
  if (cell == nullptr || cell->source == CellSource::json_null) return ABSENT_VALUE;
  const std::string_view text = trim_blanks(cell->text);
  if (text.empty() && cell->source == CellSource::csv_field) return ABSENT_VALUE;
  const auto parsed = parse_value(text);
  if (const auto* error = std::get_if<NumberError>(&parsed)) {
    fail_cell(file, *cell, column, error->message);
  }
  return std::get<float>(parsed);
}

}  // namespace

bool build_record_reporting(const RowCells& cells, long row_line, std::string_view file,
                            RateFileRecord& record,
                            const std::function<void(const std::string&)>& report) {
  bool whole = true;
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    const InputCell* cell = cells[i];
    try {
      switch (column.kind) {
        case ColumnKind::integer:
          record.*column.integer = integer_value(file, cell, column, row_line);
          break;
        case ColumnKind::text:
          if (cell == nullptr) {
            (record.*column.text).clear();
          } else {
            record.*column.text = text_value(file, *cell, column);
          }
          break;
        case ColumnKind::value:
          record.*column.value = real_value(file, cell, column);
          break;
      }
    } catch (const ToolError& error) {
      whole = false;
      report(error.message);
    }
  }
  return whole;
}

RateFileRecord build_record(const RowCells& cells, long row_line, std::string_view file) {
  RateFileRecord record;
  build_record_reporting(cells, row_line, file, record,
                         [](const std::string& message) { fail(message); });
  return record;
}

std::string header_text(std::string_view text, std::string_view option) {
  const std::string_view trimmed = trim_blanks(text);
  constexpr std::size_t room = header_field::dataset_tag.width - 1;
  if (trimmed.size() > room) {
    fail(std::string(option) + ": " + json_quoted(trimmed) + " is longer than " +
         std::to_string(room) + " bytes");
  }
  return std::string(trimmed);
}

}  // namespace unitrate::tool
