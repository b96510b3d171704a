/*
 * Sets up the diff subcommand, whose options CLI11 writes into a shared DiffOptions. Rules that
 * involve more than one option wait for the run function, because only after the parse is it known
 * which were given. That function tests those pairs, turns the format's name into a DiffFormat and
 * then returns the result of run_diff.
 */
#include <memory>
#include <string>

#include "cli/command_table.h"
#include "cli/common_options.h"
#include "commands/diff_command.h"
#include "tool_error.h"

namespace unitrate::tool {

Command add_diff_command(CLI::App& app) {
  // Shared with the run function, which keeps them alive once this function returns; CLI11 itself
  // holds only references to the bound fields.
  auto options = std::make_shared<DiffOptions>();
  auto format = std::make_shared<std::string>("text");
  CLI::App* command = app.add_subcommand(
      "diff", "Show what a host sees differently when one rate file replaces another");
  // CLI11 fills positional arguments in the order they are added, so the old file must come first;
  // swapped, added answers would be reported as removed.
  add_input_argument(command, "old", options->before, "The rate file as it was");
  add_input_argument(command, "new", options->after, "The rate file as it is now");
  command
      ->add_option("--format", *format,
                   "text, csv or json (JSON Lines); with --summary also html (one page)")
      ->check(one_of({"text", "csv", "json", "html"}))
      ->capture_default_str();
  command->add_flag("--records", options->records,
                    "Compare the records as filed instead: inserted, removed and moved, key by "
                    "key, named by their number in each file");
  command->add_flag("--summary", options->summary,
                    "Instead of the list: per category, the answers added, removed, changed and "
                    "newly deleted, how value1 and value2 changed, and the largest relative "
                    "changes");
  // The option pointers are kept so that the run function can ask whether each was given. The app
  // owns the options, so it must still exist when the command runs.
  CLI::Option* by_subcategory = command->add_flag("--by-subcategory", options->by_subcategory,
                                                  "With --summary: per category and subcategory");
  CLI::Option* top =
      command
          ->add_option("--top", options->top,
                       "With --summary: how many of the largest relative changes to list")
          ->capture_default_str();
  add_output_option(command, options->output, "Where to write the report")->capture_default_str();
  // As diff -q and cmp -s: the exit status says whether the files differ.
  command->add_flag("-q,--quiet", options->quiet,
                    "Print no changes and no warnings: only the summary line when the files "
                    "differ, whatever the --format");
  command->footer(
      "Compares what a lookup answers, for every triple filed in either file and the\n"
      "triple that reads as its key in decimal, with every four selectors of the key:\n"
      "answers added, removed and changed (the result and each output written), and\n"
      "the header's tag and unit system. With --records, each key's records in filing\n"
      "order, every field compared; those that stay in order are not named.\n"
      "Exit status: 0 no difference, 1 differences, 2 a file cannot be read.");
  return {command, [options, format, by_subcategory, top] {
            // count() is above 0 only if the option was on the command line. The value of --top
            // could not tell, as it has a default. For "--top 5" without --summary, count() is 1
            // and summary is false, so the message begins "--top goes with --summary".
            for (const CLI::Option* summary_only : {by_subcategory, top}) {
              if (summary_only->count() > 0 && !options->summary) {
                fail(summary_only->get_name() + " goes with --summary (unitrate help diff)");
              }
            }
            // The check on --format admits four names, so the last branch is reached for text
            // alone; a name added there needs a branch here too, or it would be treated as text.
            options->format = *format == "csv"    ? DiffFormat::csv
                              : *format == "json" ? DiffFormat::json
                              : *format == "html" ? DiffFormat::html
                                                  : DiffFormat::text;
            return run_diff(*options);
          }};
}

}  // namespace unitrate::tool
