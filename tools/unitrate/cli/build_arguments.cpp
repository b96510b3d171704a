/*
 * Sets up the build subcommand: CLI11 writes its arguments into a shared BuildOptions, and the
 * returned Command's run function completes that from two text options and hands it to run_build.
 * The run function has its full input only after the parse.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "cli/table_notes.h"
#include "commands/build_command.h"

namespace unitrate::tool {

Command add_build_command(CLI::App& app) {
  // CLI11 keeps references to these objects and fills them after this function has returned, so
  // they are on the heap. The lambda below holds the lasting owners, so the returned Command must
  // outlive the parse.
  auto options = std::make_shared<BuildOptions>();
  auto from = std::make_shared<std::string>();
  auto delimiter = std::make_shared<std::string>(",");
  CLI::App* command =
      app.add_subcommand("build", "Write a rate file from a CSV or JSON Lines table");
  add_input_argument(command, "table", options->input,
                     "The table: CSV, or JSON Lines (.jsonl/.ndjson/.json)");
  add_output_option(command, options->output, "The rate file to write")->required();
  command->add_option("--tag", options->tag,
                      "The header's dataset tag (up to 3 bytes); default: the table's own "
                      "header line, which a dump writes");
  command->add_option("--units", options->units,
                      "The header's unit system: MET for metric, or another text (up to 3 "
                      "bytes, may be empty); default: the table's header line, else MET");
  command
      ->add_option("--from,--format", *from,
                   "csv or json: the table's format (default: by its name; csv for -)")
      ->check(one_of({"csv", "json"}));
  add_delimiter_option(command, *delimiter);
  command
      ->add_option("--max-errors", options->max_errors,
                   "Give the table up after this many errors (each is reported)")
      ->check(at_least(1))
      ->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(TABLE_NOTES);
  return {command, [options, from, delimiter] {
            // Without --from the text is empty and options->format keeps its initial value;
            // otherwise it is csv or json, as the check admits nothing else.
            if (!from->empty()) options->format = table_format_named(*from);
            options->delimiter = delimiter_named(*delimiter);
            return run_build(*options);
          }};
}

}  // namespace unitrate::tool
