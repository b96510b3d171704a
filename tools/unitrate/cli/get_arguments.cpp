#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/get_command.h"
#include "formats/number_text.h"

namespace unitrate::tool {

namespace {

// An integer argument read as the tables read one: decimal only (CLI11
// itself takes 0x10 for 16 and 0b1 for 1).
CLI::Validator decimal_int32() {
  return {[](std::string& text) -> std::string {
            const auto parsed = parse_int32(text);
            if (const auto* error = std::get_if<NumberError>(&parsed)) return error->message;
            text = std::to_string(std::get<std::int32_t>(parsed));
            return {};
          },
          "", "decimal int32"};
}

}  // namespace

Command add_get_command(CLI::App& app) {
  auto options = std::make_shared<GetOptions>();
  CLI::App* command = app.add_subcommand(
      "get", "Load UCE.DAT with the library's loader and look one record up, as a host does");
  command->add_option("--dir", options->directory, "The directory holding UCE.DAT")
      ->capture_default_str();
  command->add_option("--tag", options->tag, "The expected tag")->required();
  add_metric_option(command, options->metric);
  command->add_option("--mode", options->mode, "The load's mode (1 or 2 select a category check)")
      ->capture_default_str();
  command->add_option("category", options->category, "Category")
      ->required()
      ->transform(decimal_int32());
  command->add_option("code", options->code, "Code")->required()->transform(decimal_int32());
  command->add_option("subcategory", options->subcategory, "Subcategory")
      ->required()
      ->transform(decimal_int32());
  for (int i = 0; i < 4; ++i) {
    command
        ->add_option("selector" + std::to_string(i + 1), options->selectors[i],
                     "Selector " + std::to_string(i + 1) + " (may be \"\")")
        ->required();
  }
  command->add_flag("--explain", options->explain, "Say why the lookup gives what it gives");
  add_quiet_option(command, options->quiet);
  command->footer(
      "A load that does not return 1 is reported on standard error, with why.\n"
      "With --quiet only the outputs written are printed.\n"
      "Exit status: 0 found with results, 1 not found or deleted, 2 the load failed.");
  return {command, [options] { return run_get(*options); }};
}

}  // namespace unitrate::tool
