/*
 * Registers the dump subcommand with CLI11 and pairs it with the action that carries it out. The
 * parse fills a shared DumpOptions through references that CLI11 keeps to its fields; the returned
 * action then turns the format's name into the value run_dump works with and calls it. The action
 * has to run after the parse, since until then the fields hold only their defaults.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "cli/table_notes.h"
#include "commands/dump_command.h"

namespace unitrate::tool {

Command add_dump_command(CLI::App& app) {
  auto options = std::make_shared<DumpOptions>();
  auto format = std::make_shared<std::string>("csv");
  CLI::App* command = app.add_subcommand(
      "dump", "Print a rate file's header and records as the library reads them");
  add_input_argument(command, "file", options->input, "The rate file");
  command->add_option("--format", *format, "csv or json (JSON Lines)")
      ->check(one_of({"csv", "json"}))
      ->capture_default_str();
  // expected(1) makes each occurrence take one value; an option bound to a container would
  // otherwise go on taking the arguments after it, such as the file. TakeAll keeps the values of
  // all occurrences, so --code 10 --code 20 leaves both in filter.codes. The container comes in by
  // reference because CLI11 writes to it during the parse, after this function has returned.
  const auto add_any_of = [&](const std::string& name, auto& values, const std::string& what) {
    command->add_option(name, values, "Only records whose " + what + " (repeat for any of)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  RecordFilterOptions& filter = options->filter;
  add_any_of("--category", filter.categories, "category is this");
  add_any_of("--code", filter.codes, "code is this");
  add_any_of("--subcategory", filter.subcategories, "subcategory is this");
  // Option names count from 1 and the array from 0: --selector3 fills filter.selectors[2].
  for (std::size_t i = 0; i < filter.selectors.size(); ++i) {
    add_any_of("--selector" + std::to_string(i + 1), filter.selectors[i],
               "selector" + std::to_string(i + 1) + " is this text, trimmed");
  }
  add_any_of("--status", filter.statuses, "status is this (-1 for a deletion marker)");
  command->add_option("--grep", filter.pattern,
                      "Only records with a text that this regular expression (RE2) matches a "
                      "part of");
  command
      ->add_option("--where", filter.conditions,
                   "Only records where this holds: FIELD OP NUMBER, FIELD one of category, "
                   "code, subcategory, status, value1, value2, OP one of < <= > >= = != "
                   "('value1 > 1000'; repeat for all of: 'code >= 4000' 'code < 5000')")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_flag("--no-comment", options->no_comment,
                    "Leave out the line with the file's tag and unit system (CSV's first "
                    "comment line, JSON Lines' first object): a plain table for csvlook, "
                    "sqlite3 .import or jq; build it back with --tag and --units");
  add_output_option(command, options->output, "Where to write the table")->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(std::string(TABLE_NOTES) +
                  "\nExit status: 0 the file was dumped; 2 an error (a file too short for its "
                  "header, or bytes after the last whole record: what check calls an error).");
  // The captured copies of the shared pointers keep the bound fields alive through the parse and
  // the run.
  return {command, [options, format] {
            options->format = table_format_named(*format);
            return run_dump(*options);
          }};
}

}  // namespace unitrate::tool
