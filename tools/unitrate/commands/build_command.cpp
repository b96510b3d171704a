#include "commands/build_command.h"

#include <sys/stat.h>

#include <cctype>

#include "formats/input_errors.h"
#include "formats/json_text.h"
#include "formats/rate_table_reader.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "io/progress_line.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_writer.h"
#include "records/record_builder.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t FLUSH_SIZE = std::size_t{256} * 1024;

// One header text: the option's when given, else the table's. Both given
// and different is an error: a rebuilt dump keeps its header unless the
// header line is taken out of the table.
std::string header_field_text(const std::optional<std::string>& option,
                              const std::optional<std::string>& table, std::string_view option_name,
                              std::string_view key, std::string_view file, long line) {
  if (option && table) {
    std::string given = header_text(*option, option_name);
    if (given != trim_blanks(*table)) {
      fail_at(file, line, 1,
              "the table's " + std::string(key) + " is " + json_quoted(*table) + ", " +
                  std::string(option_name) + " says " + json_quoted(given) +
                  ": leave the option out to keep the table's, or remove the table's header "
                  "line to write another");
    }
    return given;
  }
  if (option) return header_text(*option, option_name);
  // The table's text is named by its place, as a cell is.
  return header_text(*table, Status::at(file, line, 1, std::string(key)).text());
}

RateFileHeader header_of(const BuildOptions& options, const RateTableReader& table,
                         std::string_view file) {
  const std::optional<RateTableReader::Header>& named = table.header();
  const std::optional<std::string> no_text;
  const std::optional<std::string>& table_tag = named ? named->tag : no_text;
  const std::optional<std::string>& table_units = named ? named->units : no_text;
  const long line = named ? named->line : 1;
  if (!options.tag && !table_tag) {
    fail(Status::in_file(file,
                         "no dataset tag: the table has no header line naming one (give --tag)"));
  }
  RateFileHeader header;
  header.dataset_tag =
      header_field_text(options.tag, table_tag, "--tag", "dataset_tag", file, line);
  header.unit_system =
      options.units || table_units
          ? header_field_text(options.units, table_units, "--units", "unit_system", file, line)
          : std::string(METRIC_UNIT_SYSTEM);
  return header;
}

// "met" or "Met" is most likely meant as metric, which only "MET" is.
bool looks_metric(std::string_view units) {
  if (units.size() != METRIC_UNIT_SYSTEM.size() || units == METRIC_UNIT_SYSTEM) return false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(units[i])) != METRIC_UNIT_SYSTEM[i]) return false;
  }
  return true;
}

}  // namespace

int run_build(const BuildOptions& options) {
  // The options' texts are checked before anything is read.
  if (options.tag) header_text(*options.tag, "--tag");
  if (options.units) header_text(*options.units, "--units");
  InputFile input(options.input);
  // Before anything is read: writing over the input would destroy it.
  refuse_output_over_input(options.output, options.input, "build");
  OutputFile output(options.output, options.quiet);
  const TableFormat format = options.format.value_or(
      options.input == "-" ? TableFormat::csv : format_of_file_name(options.input));

  // Records go to the output as they are read, so memory stays that of
  // one block whatever the size of the table. After the first error the
  // rest is still read, for its errors, but nothing more is written, and
  // the output is never committed.
  ProgressLine progress("build " + input.name(), !options.quiet);
  InputErrors errors(input.name(), options.max_errors, progress);
  RateTableReader table(input, format, errors, options.delimiter);
  // The table's header comes before its first record.
  RateFileRecord record;
  bool more = table.next(record);
  const RateFileHeader header = header_of(options, table, input.name());
  if (looks_metric(header.unit_system)) {
    errors.warn("warning: the unit system " + json_quoted(header.unit_system) +
                " is not MET (in capitals), so the file is not marked metric: a load that asks "
                "for metric values refuses it");
  }
  std::string pending(HEADER_SIZE, '\0');
  encode_header(header, reinterpret_cast<unsigned char*>(pending.data()));
  long records = 0;
  for (; more; more = table.next(record)) {
    progress.update(static_cast<std::uint64_t>(table.rows()), input.position(), input.size_hint());
    if (errors.count() > 0) continue;
    ++records;
    const std::size_t at = pending.size();
    pending.resize(at + RECORD_SIZE);
    encode_record(record, reinterpret_cast<unsigned char*>(pending.data() + at));
    if (pending.size() >= FLUSH_SIZE) {
      output.write(pending);
      pending.clear();
    }
  }
  progress.finish();
  if (const long unreported = table.unreported_status_disagreements(); unreported > 0) {
    errors.warn(input.name() + ": warning: " + std::to_string(unreported) +
                " more rows whose status differs from what their other fields give");
  }
  if (errors.count() > 0) return 2;  // the output is discarded, the target left as it was
  if (format == TableFormat::json && table.empty()) {
    fail(Status::in_file(input.name(), "the table is empty: no header line and no records"));
  }
  if (records == 0) {
    errors.warn(input.name() + ": warning: the table has no records; " +
                (options.output == "-" ? std::string("the output") : options.output) +
                " holds the header alone");
  }
  output.write(pending);
  output.commit();
  return 0;
}

}  // namespace unitrate::tool
