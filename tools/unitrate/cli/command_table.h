#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command.h"

namespace unitrate::tool {

// Each adds its subcommand, with its options and help, to the tool's app.
Command add_build_command(CLI::App& app);
Command add_dump_command(CLI::App& app);
Command add_check_command(CLI::App& app);
Command add_get_command(CLI::App& app);
Command add_query_command(CLI::App& app);
Command add_stats_command(CLI::App& app);
Command add_diff_command(CLI::App& app);
// `help [COMMAND]`: the tool's help, or one command's.
Command add_help_command(CLI::App& app);
int run_help(CLI::App& app, const std::vector<std::string>& arguments);

// The names of the app's commands.
std::vector<std::string> command_names(const CLI::App& app);

// Every command of the tool, in the order its help lists them.
std::vector<Command> add_all_commands(CLI::App& app);

}  // namespace unitrate::tool
