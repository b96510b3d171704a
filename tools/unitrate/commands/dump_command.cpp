/*
 * Streams a binary rate file out as CSV or JSON Lines, one record at a time. The header is read
 * first and the matching opening line written; then each record is decoded into one reused
 * RateRecord, filtered, converted and appended to the output buffer. Problems leave through fail,
 * so a return of 0 means the file ended on a whole record.
 */
#include "commands/dump_command.h"

#include <cstdio>

#include "formats/csv_writer.h"
#include "formats/json_lines_writer.h"
#include "io/output_buffer.h"
#include "io/output_file.h"
#include "io/progress_line.h"
#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"
#include "tool_error.h"

namespace unitrate::tool {

int run_dump(const DumpOptions& options) {
  // Comes before either file is opened, since records are still being read while the output is
  // written.
  refuse_output_over_input(options.output, options.input, "dump");
  RateFileReader reader(options.input);
  const unsigned char* header_bytes = reader.header();
  if (header_bytes == nullptr) fail(Status::in_file(reader.name(), short_header_message() + "0"));
  const std::string_view tag = read_fixed_text(header_bytes, header_field::dataset_tag);
  const std::string_view unit = read_fixed_text(header_bytes, header_field::unit_system);
  const bool csv = options.format == TableFormat::csv;
  const RecordFilter filter(options.filter);

  OutputBuffer output(options.output);
  // With no_comment, CSV still gets its column names, while JSON Lines starts straight with the
  // records.
  if (csv && options.no_comment) {
    append_csv_column_names(output.text());
  } else if (csv) {
    append_csv_header(output.text(), tag, unit);
  } else if (!options.no_comment) {
    append_json_lines_header(output.text(), tag, unit);
  }
  ProgressLine progress("dump " + reader.name(), !options.quiet);
  RateRecord record;
  while (const unsigned char* bytes = reader.next_record()) {
    decode_record(bytes, record);
    if (!filter.matches(record)) continue;
    const RateFileRecord file_record = to_file_record(record);
    if (csv) {
      append_csv_record(output.text(), file_record, record.status);
    } else {
      append_json_lines_record(output.text(), file_record, record.status);
    }
    output.maybe_flush();
    progress.update(static_cast<std::uint64_t>(reader.record_count()), reader.input().position(),
                    reader.input().size_hint());
  }
  progress.finish();
  // Every whole record is written, the output made final, before a
  // fragment after them is reported.
  output.finish();

  // The fragment begins where the next record would, so its offset comes from the number of
  // records read, not the number written.
  if (const std::size_t fragment = reader.fragment_size(); fragment > 0) {
    fail(Status::in_file(reader.name(), "byte " +
                                            std::to_string(record_offset(reader.record_count())) +
                                            ": " + fragment_message(fragment)));
  }
  return 0;
}

}  // namespace unitrate::tool
