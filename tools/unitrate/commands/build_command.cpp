#include "commands/build_command.h"

#include <vector>

#include "formats/csv_reader.h"
#include "formats/json_lines_reader.h"
#include "io/file_io.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_builder.h"

namespace unitrate::tool {

int run_build(const BuildOptions& options) {
  const RateFileHeader header{header_text(options.tag, "--tag"),
                              header_text(options.units, "--units")};
  const std::string data = read_whole_file(options.input);
  const TableFormat format = options.format.value_or(format_of_file_name(options.input));
  const std::vector<RateFileRecord> records = format == TableFormat::json
                                                  ? records_from_json_lines(data, options.input)
                                                  : records_from_csv(data, options.input);
  replace_file(options.output, encode_rate_file(header, records));
  return 0;
}

}  // namespace unitrate::tool
