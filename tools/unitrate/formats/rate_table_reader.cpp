/*
 * Turns a rate table into records, one for each call of next(), reporting problems to the shared
 * error list and going on with the row after. The CSV and JSON paths both gather a row's cells as
 * pointers indexed by column, null where the row has none, and pass them to
 * build_record_reporting. A status cell is then compared with the status worked out from the
 * finished record. The pointers lead into members that are used again for each row, so they hold
 * only until the next one is read. The table's own header is picked up on the way, from a comment
 * in CSV or from the first object in JSON.
 */
#include "formats/rate_table_reader.h"

#include <algorithm>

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

// Being one past the last record column, it fails the test `column < COLUMN_COUNT`, which keeps it
// out of the record's cells.
constexpr std::size_t STATUS = COLUMN_COUNT;  // the status column, checked, not taken

// Rows whose status disagrees are reported up to this many; the rest are
// counted.
constexpr long STATUS_WARNINGS_MOST = 10;

// Either key alone is enough to make a JSON object a header instead of a record.
constexpr std::string_view TAG_KEY = "dataset_tag";
constexpr std::string_view UNITS_KEY = "unit_system";

// Moves `scanner` past `text`, or fails.
void expect_text(JsonScanner& scanner, std::string_view text) {
  // The message quotes the whole expected text, not just the character that failed.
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
  // The callback keeps this reader's address, so the reader has to stay where it was built.
  csv_.on_comment([this](long line, std::string_view text) { read_header_comment(line, text); });
}

// The comment line that dump writes before the header row:
// # dataset_tag "SMP", unit_system "MET" (JSON strings). Other comments
// are passed over.
void RateTableReader::read_header_comment(long line, std::string_view text) {
  constexpr std::string_view start = "# dataset_tag ";
  // The first header that parses wins. header_ is set only after the whole comment has been read,
  // so a malformed one is reported and leaves it unset.
  if (header_ || !text.starts_with(start)) return;
  try {
    JsonScanner scanner(text, line, input_.name());
    // The scanner starts at the front of the comment, so the prefix that was just matched has to
    // be consumed again before the tag.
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
  // Unlike the comment form, a bad member here costs only itself: it is reported and skipped, and
  // the other one is kept. A key that is not given leaves its optional empty.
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

// With 13 disagreements this gives 3; with 4 the difference is negative and is raised to 0.
long RateTableReader::unreported_status_disagreements() const {
  return std::max(status_disagreements_ - STATUS_WARNINGS_MOST, 0L);
}

// A status given in the table is checked, never taken: the file holds the
// status that the other fields give. Not a number is an error; a number
// that disagrees is a warning. False after an error.
bool RateTableReader::check_status(const InputCell* cell, const RateFileRecord& record) {
  if (cell == nullptr || cell->source == CellSource::json_null) return true;
  const std::string_view text = trim_blanks(cell->text);
  // A blank CSV field counts as no status given. A blank JSON string does not leave here and goes
  // on to parse_int32.
  if (text.empty() && cell->source == CellSource::csv_field) return true;
  const Result<std::int32_t> given = parse_int32(text);
  if (!given.ok()) {
    report_at(cell->line, cell->column,
              std::string(STATUS_COLUMN) + ": " + given.status().message());
    return false;
  }
  // This reads the finished record, so the record must have been built without error before
  // check_status is called.
  const std::int32_t status = status_of_results(record.result_text, !record.result_code.empty(),
                                                record.value1, record.value2);
  if (*given == status) return true;
  // The count goes on rising past the limit, since unreported_status_disagreements subtracts the
  // limit from it. A disagreement does not reject the record.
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
  // Set before anything can fail, so that the header is read once only; next_csv remembers a
  // failure in header_failed_.
  header_read_ = true;
  if (!csv_.next(row_)) {
    report_at(1, 1, "no header row naming the columns");
    return false;
  }
  // From here on the table counts as not empty, even if its header row turns out to be unusable.
  empty_ = false;
  if (!row_.error.ok()) {
    errors_.add(row_.error);
    return false;
  }
  const ReportError report = [this](const Status& error) { errors_.add(error); };
  // Status is matched first because its index is defined in this code and is not a position among
  // the record columns.
  const auto find = [](std::string_view name) -> std::optional<std::size_t> {
    if (name == STATUS_COLUMN) return STATUS;
    return find_column(name);
  };
  // A rate table has no other columns.
  const auto refuse = [&](std::string_view name, long line, long column) {
    report_at(line, column,
              "unknown column " + json_quoted(name) + delimiter_hint(name, delimiter_));
    return false;
  };
  bool usable = columns_.read(row_, input_.name(), delimiter_, find, refuse, report);
  // Only the integer columns must be present; a text or real column may be missing, and its cell
  // is then null in every row.
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    if (RECORD_COLUMNS[i].kind == ColumnKind::integer) {
      // `require` stands before the `&&` so that it runs for each integer column and every missing
      // one is reported, not just the first.
      usable = columns_.require(i, RECORD_COLUMNS[i].name, report) && usable;
    }
  }
  return usable;
}

bool RateTableReader::next_csv(RateFileRecord& record) {
  // After a failed header, later calls return false at once without reading any further.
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
    // The width has to be right before fields are matched to columns by position; one field too
    // few or too many would shift values into the wrong columns.
    if (const Status problem = row_width_problem(row_, columns_.width(), file); !problem.ok()) {
      errors_.add(problem);
      continue;
    }
    RowCells cells{};
    const InputCell* status = nullptr;
    // A problem found here does not end the row: the flag is looked at last, so that faults in the
    // other cells are reported in the same run.
    bool usable =
        columns_.check_unnamed_fields(row_, [this](const Status& error) { errors_.add(error); });
    for (std::size_t f = 0; f < row_.fields.size(); ++f) {
      const std::size_t column = columns_.column_of(f);
      if (column < COLUMN_COUNT) {
        // Copying into the reader's own cell lets its string keep its storage from row to row.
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
      }
    }
    // The order matters: the record is built first because check_status reads it, and `usable`
    // comes last so that a bad status is still reported. A row that fails any of the three is
    // dropped and the loop goes on.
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
    // A line that is too long is not parsed at all. Its error goes through the same variable as a
    // parse error, so both are counted and reported in one place below.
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
      // A faulty line uses up the first place, so a header object after it is reported as
      // misplaced. A line that holds no object does not.
      json_first_object_ = false;
      errors_.add(error);
      continue;
    }
    if (!is_object) continue;
    empty_ = false;
    // The old value is kept because the flag is cleared before it is known whether this object is
    // a header.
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
      // Leaving here, before the count below, keeps header objects out of rows().
      continue;
    }
    ++rows_;
    // These pointers lead straight into object_, which the next parsed line overwrites.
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
      // An unknown or repeated key marks the row unusable but the loop goes on, so that one pass
      // reports every bad key in the object.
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
    // Called even when a key was bad, so that errors in the values are reported together with
    // those in the keys.
    const bool whole = build_record_reporting(cells, object_.line, file, record,
                                              [&](const Status& error) { errors_.add(error); });
    if (whole && check_status(status, record) && usable) return true;
  }
  return false;
}

}  // namespace unitrate::tool
