/*
 * Writes records as comma-separated text, appended to a string or, for single fields, put straight
 * into a caller's buffer. The header and the rows both walk RECORD_COLUMNS in order, which keeps
 * names and values aligned, and both put the status last. Each record column is followed by a
 * comma, so the status closes the line without one.
 */
#include "formats/csv_writer.h"

#include "formats/csv_syntax_bytes.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/reserved_text.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"

namespace unitrate::tool {

namespace {

// Whether a field must be quoted: one table lookup a byte.
bool needs_quotes(std::string_view text) {
  for (const char c : text) {
    if (is_csv_syntax(c)) return true;
  }
  return false;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Nothing checks the room at `at`: the quoted form takes up to twice the text's bytes plus two, as
// when a"b, 3 bytes, becomes "a""b", 6 bytes. That path returns the position just past the closing
// quote and writes no terminating null.
char* write_csv_field(char* at, std::string_view text) {
  if (!needs_quotes(text)) return put_text(at, text);
  *at++ = '"';
  for (const char c : text) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

void append_csv_header(std::string& out, std::string_view tag, std::string_view unit) {
  out += "# dataset_tag ";
  append_json_string(out, tag);
  out += ", unit_system ";
  append_json_string(out, unit);
  out += '\n';
  append_csv_column_names(out);
}

void append_csv_column_names(std::string& out) {
  for (const RecordColumn& column : RECORD_COLUMNS) {
    out.append(column.name);
    out += ',';
  }
  out.append(STATUS_COLUMN);
  out += '\n';
}

void append_csv_record(std::string& out, const RateFileRecord& record, std::int32_t status) {
  for (const RecordColumn& column : RECORD_COLUMNS) {
    switch (column.kind) {
      case ColumnKind::integer:
        out += std::to_string(record.*column.integer);
        break;
      case ColumnKind::text:
        append_csv_field(out, record.*column.text);
        break;
      case ColumnKind::value: {
        const float value = record.*column.value;
        // An absent value leaves its field empty, but the comma after the switch is still written,
        // so later fields keep their columns.
        if (!is_absent_value(value)) append_value(out, value);
        break;
      }
    }
    out += ',';
  }
  out += std::to_string(status);
  out += '\n';
}

}  // namespace unitrate::tool
