/*
 * Registers the query subcommand and the action that completes its options. CLI11 writes plain
 * values straight into a shared QueryOptions, while the formats and the delimiter are first held
 * as text in strings of their own. After the parse the action converts these, notes whether a
 * query table was named, and calls run_query.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/query_command.h"

namespace unitrate::tool {

Command add_query_command(CLI::App& app) {
  auto options = std::make_shared<QueryOptions>();
  // Starts empty, unlike format, so that the action can tell an omitted --from from a given one.
  // CLI11 checks only values that were given, so the empty text is not refused.
  auto from = std::make_shared<std::string>();
  auto format = std::make_shared<std::string>("csv");
  auto delimiter = std::make_shared<std::string>(",");
  CLI::App* command = app.add_subcommand(
      "query", "Load a rate file once and answer a table of lookups, as the library does");
  command->add_option("file", options->rate_file, "The rate file (any name; - for standard input)")
      ->required();
  // The option itself is kept because options->queries alone can't tell a default from the same
  // text typed by the user; the action asks its count instead.
  CLI::Option* queries =
      command
          ->add_option("queries", options->queries,
                       "The query table: CSV or JSON Lines with the columns category, code, "
                       "subcategory, selector1..selector4 (- or none: standard input)")
          ->capture_default_str();
  // Without allow_extra_args(false) one --key could also take the arguments after it, the rate
  // file among them. Repeats still add up, and the commas are not split here: --key 3,120,0 --key
  // 3,121,0 gives two entries in options->keys.
  command
      ->add_option("--key", options->keys,
                   "A lookup on the command line instead of a table: "
                   "CATEGORY,CODE,SUBCATEGORY[,SELECTOR1[,...,SELECTOR4]] (repeatable)")
      ->allow_extra_args(false);
  command->add_option("--tag", options->tag, "The expected tag")->required();
  add_metric_option(command, options->metric);
  command->add_option("--mode", options->mode, "The load's mode (1 or 2 select a category check)")
      ->capture_default_str();
  command
      ->add_option("--from", *from,
                   "The query table's format, csv or json (default: by its name; csv for -)")
      ->check(one_of({"csv", "json"}));
  add_delimiter_option(command, *delimiter);
  command->add_option("--format", *format, "The output's format, csv or json (JSON Lines)")
      ->check(one_of({"csv", "json"}))
      ->capture_default_str();
  command->add_flag("--explain", options->explain,
                    "Add a column saying why each lookup that is not a plain hit gives what it "
                    "gives");
  add_output_option(command, options->output, "Where to write the answers")->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(
      "Output: the query's columns, result, out_text, out_code, out_value1, out_value2\n"
      "(empty or null where not written; texts as written, padding included), then the\n"
      "input's columns that a query does not know (an id, say), passed through.\n"
      "A row with errors is reported on standard error and marked in its place (CSV:\n"
      "result \"error\"; JSON: {\"line\":N,\"error\":...}). A summary of the rows found,\n"
      "deleted, without results, not found (and why) and with errors ends on standard\n"
      "error; -q leaves it out.\n"
      "Exit status: 0 every row answered, 1 some rows had errors, 2 the load failed or\n"
      "the table cannot be read.");
  // The queries pointer belongs to the CLI11 app, so the app must still exist when the action
  // runs.
  return {command, [options, from, format, delimiter, queries] {
            options->queries_named = queries->count() > 0;
            // An omitted --from leaves options->from at its initial value, which lets the table's
            // name decide as the help says.
            if (!from->empty()) options->from = table_format_named(*from);
            options->format = table_format_named(*format);
            options->delimiter = delimiter_named(*delimiter);
            return run_query(*options);
          }};
}

}  // namespace unitrate::tool
