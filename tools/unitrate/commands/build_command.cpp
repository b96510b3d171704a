#include "commands/build_command.h"

#include <vector>

#include "formats/csv_reader.h"
#include "formats/json_lines_reader.h"
#include "io/file_io.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_builder.h"
#include "tool_error.h"

namespace unitrate::tool {

int run_build(const BuildOptions& options) {
  const RateFileHeader header{header_text(options.tag, "--tag"),
                              header_text(options.units, "--units")};
  InputFile input(options.input);
  // Before anything is read: writing over the input would destroy it.
  if (input.identity().known && output_identity(options.output) == input.identity()) {
    fail(options.output + ": is the input " + input.name() +
         " itself; build would destroy it (write to another file)");
  }
  OutputFile output(options.output);
  const std::string data = read_rest(input);
  const TableFormat format = options.format.value_or(
      input.is_stdin() ? TableFormat::csv : format_of_file_name(options.input));
  const std::vector<RateFileRecord> records = format == TableFormat::json
                                                  ? records_from_json_lines(data, input.name())
                                                  : records_from_csv(data, input.name());
  output.write(encode_rate_file(header, records));
  output.commit();
  return 0;
}

}  // namespace unitrate::tool
