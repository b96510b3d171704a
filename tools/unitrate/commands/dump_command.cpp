#include "commands/dump_command.h"

#include <cstdio>

#include "formats/csv_writer.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "io/output_buffer.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

struct Header {
  std::string_view tag;
  std::string_view unit;
};

// CSV: the header as a comment line before the column names (build skips
// it), its texts written as JSON strings so that any byte keeps it on one
// line; then one row per record.
void csv_header(std::string& out, const Header& header) {
  out += "# dataset_tag ";
  append_json_string(out, header.tag);
  out += ", unit_system ";
  append_json_string(out, header.unit);
  out += '\n';
  for (const RecordColumn& column : RECORD_COLUMNS) {
    out.append(column.name);
    out += ',';
  }
  out.append(STATUS_COLUMN);
  out += '\n';
}

void csv_record(std::string& out, const RateFileRecord& record, std::int32_t status) {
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
        if (!is_absent_value(value)) out += format_value(value);
        break;
      }
    }
    out += ',';
  }
  out += std::to_string(status);
  out += '\n';
}

void json_header(std::string& out, const Header& header) {
  out += "{\"dataset_tag\":";
  append_json_string(out, header.tag);
  out += ",\"unit_system\":";
  append_json_string(out, header.unit);
  out += "}\n";
}

void json_record(std::string& out, const RateFileRecord& record, std::int32_t status) {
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
        append_json_string(out, record.*column.text);
        break;
      case ColumnKind::value: {
        const float value = record.*column.value;
        const std::string text = format_value(value);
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

}  // namespace

int run_dump(const DumpOptions& options) {
  RateFileReader reader(options.input);
  const unsigned char* header_bytes = reader.header();
  if (header_bytes == nullptr) {
    fail(options.input + ": the file ends before its 8-byte header (a load returns 0)");
  }
  const Header header{read_fixed_text(header_bytes, header_field::dataset_tag),
                      read_fixed_text(header_bytes, header_field::unit_system)};
  const bool csv = options.format == TableFormat::csv;

  OutputBuffer output(stdout);
  if (csv) {
    csv_header(output.text(), header);
  } else {
    json_header(output.text(), header);
  }
  RateRecord record;
  while (const unsigned char* bytes = reader.next_record()) {
    decode_record(bytes, record);
    const RateFileRecord file_record = to_file_record(record);
    if (csv) {
      csv_record(output.text(), file_record, record.status);
    } else {
      json_record(output.text(), file_record, record.status);
    }
    output.maybe_flush();
  }
  output.flush();

  if (const std::size_t fragment = reader.fragment_size(); fragment > 0) {
    std::fprintf(stderr,
                 "unitrate: %s: warning: %zu bytes at byte %lld after the last whole record are "
                 "not a record; a load ignores them\n",
                 options.input.c_str(), fragment,
                 static_cast<long long>(record_offset(reader.record_count())));
  }
  return 0;
}

}  // namespace unitrate::tool
