/*
 * Prints the help of the tool or of one command, and gathers the commands of the whole tool into
 * one list. run_help looks names up in the CLI11 app when it is called, so it also finds commands
 * that were registered after help itself.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command_suggestion.h"
#include "cli/command_table.h"
#include "io/console_text.h"
#include "tool_error.h"

namespace unitrate::tool {

std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  // The empty filter selects all registered subcommands; get_subcommands() without an argument
  // would give only those that were parsed.
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

int run_help(CLI::App& app, const std::vector<std::string>& arguments) {
  // Calls the formatter directly, since CLI11's App::help() passes on to a parsed subcommand and
  // would show the help of help. The prefix is the name that the usage line shows.
  const auto help_of = [&](const CLI::App* command, const std::string& prefix) {
    return app.get_formatter()->make_help(command, prefix, CLI::AppFormatMode::Normal);
  };
  if (arguments.empty()) {
    write_text(stdout, help_of(&app, app.get_name()));
    return 0;
  }
  // `help --help` and `help -h` show the help of the help command itself.
  const std::string& name = arguments.front() == "--help" || arguments.front() == "-h"
                                ? std::string("help")
                                : arguments.front();
  if (arguments.size() > 1) fail("help takes one command at most (see unitrate help)");
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == name) {
      write_text(stdout, help_of(command, app.get_name() + " " + name));
      return 0;
    }
  }
  fail(unknown_command_message(name, command_names(app)));
}

Command add_help_command(CLI::App& app) {
  CLI::App* command = app.add_subcommand("help", "Show the help of the tool or of one command");
  // Only for the help text: main hands `help ...` to run_help itself, so
  // that the name of a command after it is not parsed as that command.
  auto name = std::make_shared<std::string>();
  command->add_option("command", *name, "The command whose options to show");
  // The app is held by reference and must outlive the action; an empty name stands for no argument
  // and gives the tool's help.
  return {command, [&app, name] {
            return run_help(
                app, name->empty() ? std::vector<std::string>{} : std::vector<std::string>{*name});
          }};
}

// A braced list is evaluated left to right, so this is also the order in which the commands are
// registered and listed.
std::vector<Command> add_all_commands(CLI::App& app) {
  return {add_build_command(app), add_dump_command(app), add_check_command(app),
          add_stats_command(app), add_diff_command(app), add_get_command(app),
          add_query_command(app), add_help_command(app)};
}

}  // namespace unitrate::tool
