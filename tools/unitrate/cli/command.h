#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace unitrate::tool {

// One subcommand of the tool: its CLI11 subcommand, which holds its
// options and help, and what runs it once its arguments are parsed. Each
// command file has an add_NAME_command(CLI::App&) that makes its own, so
// adding a command to main is one line.
struct Command {
  CLI::App* app = nullptr;
  std::function<int()> run;
};

}  // namespace unitrate::tool
