/*
 * Writes a rate file as JSON Lines text, the header object first and then one object per record,
 * appending to the caller's string. The keys and their order come from RECORD_COLUMNS, whose
 * member pointers also fetch the values.
 */
#include "formats/json_lines_writer.h"

#include "formats/json_text.h"
#include "formats/number_text.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"

namespace unitrate::tool {

void append_json_lines_header(std::string& out, std::string_view tag, std::string_view unit) {
  out += "{\"dataset_tag\":";
  append_json_text(out, tag);
  out += ",\"unit_system\":";
  append_json_text(out, unit);
  out += "}\n";
}

void append_json_lines_record(std::string& out, const RateFileRecord& record, std::int32_t status) {
  // The first key is preceded by '{' and every later one by ',', so the loop needs no special
  // case.
  char separator = '{';
  for (const RecordColumn& column : RECORD_COLUMNS) {
    out += separator;
    separator = ',';
    out += '"';
    out.append(column.name);
    out += "\":";
    switch (column.kind) {
      case ColumnKind::integer:
        out += std::to_string(record.*column.integer);
        break;
      case ColumnKind::text:
        append_json_text(out, record.*column.text);
        break;
      case ColumnKind::value: {
        const float value = record.*column.value;
        const std::string text = format_value(value);
        // Absence is tested before the text is looked at, so an absent value becomes null whatever
        // format_value makes of it.
        if (is_absent_value(value)) {
          out += "null";
        } else if (text.front() == 'n' || text.find("inf") != std::string::npos) {
          append_json_string(out, text);  // no JSON number for these
        } else {
          out += text;
        }
        break;
      }
    }
  }
  out += ",\"status\":";
  out += std::to_string(status);
  out += "}\n";
}

}  // namespace unitrate::tool
