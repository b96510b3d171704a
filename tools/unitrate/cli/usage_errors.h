#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace unitrate::tool {

// Makes every option of the tool's commands that takes a whole number
// (CLI11's INT) read it as the tables do, decimal only, with their
// messages ("x" is not an integer) in place of CLI11's "Could not convert".
void add_whole_number_checks(CLI::App& tool);

// Fails, before CLI11 parses them, for the first of a command's
// `arguments` (those after its name) that is no option of it, with the
// closest option if one is close ('--formt' is not a dump option; did you
// mean '--format'?), and for the first argument after those it takes.
void check_command_arguments(const CLI::App& tool, const CLI::App& command,
                             const std::vector<std::string>& arguments);

// The message for an error that CLI11 found in the arguments of `command`
// (nullptr: in those before a command): what is wrong, what is accepted,
// and where the help is (see unitrate help COMMAND).
std::string usage_error_message(const CLI::App* command, const CLI::ParseError& error);

}  // namespace unitrate::tool
