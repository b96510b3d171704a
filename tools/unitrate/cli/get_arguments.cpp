/*
 * Registers the get subcommand: CLI11 fills a shared GetOptions from seven positional arguments
 * and the named options, and the returned action derives the json field before it hands everything
 * to run_get.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/get_command.h"

namespace unitrate::tool {

Command add_get_command(CLI::App& app) {
  auto options = std::make_shared<GetOptions>();
  auto format = std::make_shared<std::string>("text");
  CLI::App* command = app.add_subcommand(
      "get", "Load UCE.DAT with the library's loader and look one record up, as a host does");
  command->add_option("--dir", options->directory, "The directory holding UCE.DAT")
      ->capture_default_str();
  command->add_option("--tag", options->tag, "The expected tag")->required();
  add_metric_option(command, options->metric);
  command->add_option("--mode", options->mode, "The load's mode (1 or 2 select a category check)")
      ->capture_default_str();
  command->add_option("category", options->category, "Category")->required();
  command->add_option("code", options->code, "Code")->required();
  command->add_option("subcategory", options->subcategory, "Subcategory")->required();
  // CLI11 fills positionals in the order they are added, so the selectors must stay after
  // category, code and subcategory. Each is required, so an empty one has to be passed as "": with
  // 3 120 0 A "" "" "", A lands in selectors[0] and the other three are empty.
  for (int i = 0; i < 4; ++i) {
    command
        ->add_option("selector" + std::to_string(i + 1), options->selectors[i],
                     "Selector " + std::to_string(i + 1) + " (may be \"\")")
        ->required();
  }
  command->add_flag("--explain", options->explain, "Say why the lookup gives what it gives");
  command
      ->add_option("--format", *format,
                   "The output's format: text, or json (one JSON object, as query --format json "
                   "writes a row)")
      ->check(one_of({"text", "json"}))
      ->capture_default_str();
  add_quiet_option(command, options->quiet);
  command->footer(
      "A load that does not return 1 is reported on standard error, with why.\n"
      "With --quiet only the outputs written are printed.\n"
      "Exit status: 0 found with results, 1 not found or deleted, 2 the load failed.");
  // The comparison waits for the action because *format still holds "text" at registration. The
  // check on --format lets only text and json through, so false means text.
  return {command, [options, format] {
            options->json = *format == "json";
            return run_get(*options);
          }};
}

}  // namespace unitrate::tool
