#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace unitrate::tool {

// -q/--quiet, which every command takes: only errors are shown (no
// progress line, no warnings or notes).
void add_quiet_option(CLI::App* command, bool& quiet);

// --metric, with the same accepted values wherever it appears: 1 (the
// file must be metric) or 0 (it must not).
void add_metric_option(CLI::App* command, int& metric);
void add_metric_option(CLI::App* command, std::optional<int>& metric);

// -o/--output, `what` it writes, with the same safety for every command:
// "-" is standard output; a regular file is replaced whole once all of it
// is written (io/output_file.h), and an empty name is refused.
CLI::Option* add_output_option(CLI::App* command, std::string& output, const std::string& what);

// An input file argument, where "-" is standard input.
CLI::Option* add_input_argument(CLI::App* command, const std::string& name, std::string& input,
                                const std::string& what);

}  // namespace unitrate::tool
