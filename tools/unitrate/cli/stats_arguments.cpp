/*
 * Registers the stats subcommand, whose returned action turns the chosen format into two flags on
 * the shared StatsOptions and calls run_stats.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/stats_command.h"

namespace unitrate::tool {

Command add_stats_command(CLI::App& app) {
  auto options = std::make_shared<StatsOptions>();
  auto format = std::make_shared<std::string>("text");
  CLI::App* command = app.add_subcommand(
      "stats", "Count what a rate file holds: records, keys, categories, statuses, text fill");
  command->add_option("file", options->input, "The rate file")->required();
  // The check matters to the action below: a misspelt format would match neither of its
  // comparisons and quietly give text.
  command
      ->add_option("--format", *format,
                   "text (one line a figure), json (one object) or html (one self-contained page)")
      ->check(CLI::IsMember({"text", "json", "html"}))
      ->capture_default_str();
  add_output_option(command, options->output, "Where to write the figures")->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(
      "Exit status: 0 the file was counted, 2 a file that cannot be read or is shorter than its "
      "header, or output that cannot be written.");
  // At most one flag becomes true: html gives json = false and html = true, and text leaves both
  // false.
  return {command, [options, format] {
            options->json = *format == "json";
            options->html = *format == "html";
            return run_stats(*options);
          }};
}

}  // namespace unitrate::tool
