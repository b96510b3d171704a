#include "commands/build_command.h"

#include <sys/stat.h>

#include "formats/input_errors.h"
#include "formats/rate_table_reader.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "io/progress_line.h"
#include "io/stream_input.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_builder.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t FLUSH_SIZE = std::size_t{256} * 1024;

}  // namespace

int run_build(const BuildOptions& options) {
  const RateFileHeader header{header_text(options.tag, "--tag"),
                              header_text(options.units, "--units")};
  StreamInput input(options.input);
  // Before anything is read: writing over the input would destroy it.
  refuse_output_over_input(options.output, options.input, "build");
  OutputFile output(options.output);
  const TableFormat format = options.format.value_or(
      options.input == "-" ? TableFormat::csv : format_of_file_name(options.input));

  // Records go to the output as they are read, so memory stays that of
  // one block whatever the size of the table. After the first error the
  // rest is still read, for its errors, but nothing more is written, and
  // the output is never committed.
  ProgressLine progress("build " + input.name(), !options.quiet);
  InputErrors errors(input.name(), options.max_errors, progress);
  RateTableReader table(input, format, errors);
  std::string pending(HEADER_SIZE, '\0');
  encode_header(header, reinterpret_cast<unsigned char*>(pending.data()));
  RateFileRecord record;
  while (table.next(record)) {
    progress.update(static_cast<std::uint64_t>(table.rows()), input.consumed(), input.size_hint());
    if (errors.count() > 0) continue;
    const std::size_t at = pending.size();
    pending.resize(at + RECORD_SIZE);
    encode_record(record, reinterpret_cast<unsigned char*>(pending.data() + at));
    if (pending.size() >= FLUSH_SIZE) {
      output.write(pending);
      pending.clear();
    }
  }
  progress.finish();
  if (errors.count() > 0) return 2;  // the output is discarded, the target left as it was
  output.write(pending);
  output.commit();
  return 0;
}

}  // namespace unitrate::tool
