/*
 * Turns the cells of one input row into a rate file record, column by column, and checks header
 * texts against their field's size. RECORD_COLUMNS drives the work: its entry at an index gives
 * the name, the kind and the record member for the cell at that same index, and the kind picks the
 * reader that checks the cell. The readers return a value or an error with a place and the
 * column's name, and the caller's `report` decides whether an error ends the work or the next
 * column follows.
 */
#include "records/record_builder.h"

#include <functional>
#include <string>

#include "formats/json_text.h"
#include "formats/number_text.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

Status cell_error(std::string_view file, const InputCell& cell, const RecordColumn& column,
                  std::string_view message) {
  return Status::at(file, cell.line, cell.column,
                    std::string(column.name) + ": " + std::string(message));
}

// The trimmed text, a view into the cell.
Result<std::string_view> text_value(std::string_view file, const InputCell& cell,
                                    const RecordColumn& column) {
  if (cell.source == CellSource::json_number || cell.source == CellSource::json_null) {
    return cell_error(file, cell, column, "expected a string");
  }
  const std::string_view text = trim_blanks(cell.text);
  if (text.find('\0') != std::string_view::npos) {
    return cell_error(file, cell, column, "text holds a NUL byte, which would end it in the file");
  }
  // One byte of the field is kept for the terminating NUL: a width of 8 takes at most 7 bytes,
  // counted after trimming.
  const std::size_t room = column.field.width - 1;
  if (text.size() > room) {
    return cell_error(file, cell, column,
                      "text of " + std::to_string(text.size()) + " bytes does not fit (at most " +
                          std::to_string(room) + ")");
  }
  return text;
}

Result<std::int32_t> integer_value(std::string_view file, const InputCell* cell,
                                   const RecordColumn& column, long row_line) {
  // A missing cell has no place of its own, so the error points to column 1 of the row's line.
  if (cell == nullptr) return Status::at(file, row_line, 1, std::string(column.name) + ": missing");
  if (cell->source == CellSource::json_null) {
    return cell_error(file, *cell, column, "expected an integer");
  }
  const std::string_view text = trim_blanks(cell->text);
  if (const auto plain = parse_plain_int32(text)) return *plain;  // the usual form, at once
  if (text.empty()) return cell_error(file, *cell, column, "missing");
  Result<std::int32_t> parsed = parse_int32(text);
  if (!parsed.ok()) return cell_error(file, *cell, column, parsed.status().message());
  return parsed;
}

Result<float> real_value(std::string_view file, const InputCell* cell, const RecordColumn& column) {
  if (cell == nullptr || cell->source == CellSource::json_null) return ABSENT_VALUE;
  const std::string_view text = trim_blanks(cell->text);
  if (text.empty() && cell->source == CellSource::csv_field) return ABSENT_VALUE;
  Result<float> parsed = parse_value(text);
  if (!parsed.ok()) return cell_error(file, *cell, column, parsed.status().message());
  return parsed;
}

// Stores a cell's value in `field`, or reports why it has none; false
// after reporting.
template <typename T>
bool take(const Result<T>& value, T& field, const std::function<void(const Status&)>& report) {
  // A failed value leaves `field` as it was, so a record used again keeps its earlier number
  // there.
  if (!value.ok()) {
    report(value.status());
    return false;
  }
  field = *value;
  return true;
}

}  // namespace

bool build_record_reporting(const RowCells& cells, long row_line, std::string_view file,
                            RateFileRecord& record,
                            const std::function<void(const Status&)>& report) {
  bool whole = true;
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    const RecordColumn& column = RECORD_COLUMNS[i];
    const InputCell* cell = cells[i];
    switch (column.kind) {
      case ColumnKind::integer:
        // `take` stands before `&& whole` so that it runs even after an earlier cell failed; the
        // other way round, the first error would skip the numbers after it, and their errors would
        // go unreported.
        whole = take(integer_value(file, cell, column, row_line), record.*column.integer, report) &&
                whole;
        break;
      case ColumnKind::text:
        // The caller may pass a record that already holds a row, so a missing text has to clear
        // what is there.
        if (cell == nullptr) {
          (record.*column.text).clear();
        } else if (const Result<std::string_view> text = text_value(file, *cell, column);
                   text.ok()) {
          // A new string moved in costs less than one assigned over the old.
          record.*column.text = std::string(*text);
        } else {
          report(text.status());
          whole = false;
        }
        break;
      case ColumnKind::value:
        whole = take(real_value(file, cell, column), record.*column.value, report) && whole;
        break;
    }
  }
  return whole;
}

RateFileRecord build_record(const RowCells& cells, long row_line, std::string_view file) {
  RateFileRecord record;
  // `fail` throws out of the callback, so the first bad cell in column order ends the build; the
  // result needs no check, since a return means that no cell was bad.
  build_record_reporting(cells, row_line, file, record, [](const Status& error) { fail(error); });
  return record;
}

std::string header_text(std::string_view text, std::string_view option) {
  const std::string_view trimmed = trim_blanks(text);
  // A 4-byte field leaves room for 3: "abc " passes once trimmed, "abcd" fails.
  constexpr std::size_t room = header_field::dataset_tag.width - 1;
  if (trimmed.size() > room) {
    fail(std::string(option) + ": " + json_quoted(trimmed) + " is longer than " +
         std::to_string(room) + " bytes");
  }
  return std::string(trimmed);
}

}  // namespace unitrate::tool
