/*
 * Sets up the check subcommand and binds its options to a shared CheckOptions. The format is
 * parsed as text and becomes a flag just before run_check, whose result the run function returns.
 */
#include <map>
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/check_command.h"

namespace unitrate::tool {

Command add_check_command(CLI::App& app) {
  auto options = std::make_shared<CheckOptions>();
  auto format = std::make_shared<std::string>("text");
  CLI::App* command = app.add_subcommand(
      "check", "Validate a rate file and explain what the library will do with it");
  add_input_argument(command, "file", options->input, "The rate file");
  command->add_option("--tag", options->tag, "The tag a load would expect");
  add_metric_option(command, options->metric);
  const std::map<std::string, Severity> severities = {
      {"error", Severity::error}, {"warning", Severity::warning}, {"note", Severity::note}};
  // Unlike check, transform keeps what the validator writes back: "warning" becomes the number of
  // Severity::warning as text, which CLI11 then converts to the enum. default_str sets only what
  // the help shows; the value used without the option is the one CheckOptions starts with.
  command
      ->add_option("--severity", options->severity,
                   "The lowest kind of finding shown: error, warning or note (the summary "
                   "counts what is not shown)")
      ->transform(named_value(severities))
      ->default_str("note");
  command
      ->add_option("--format", *format,
                   "text (FILE: PLACE: MESSAGE lines) or json (JSON Lines: an object a finding, "
                   "then the summary)")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(
      "Exit status: 0 a clean file, 1 warnings only, 2 errors (whatever --severity shows).");
  return {command, [options, format] {
            options->json = *format == "json";
            return run_check(*options);
          }};
}

}  // namespace unitrate::tool
