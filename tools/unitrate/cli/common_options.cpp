/*
 * Holds the option definitions that several subcommands share, so that their names, accepted
 * values and help text stay the same. The variables are bound by reference and must outlive
 * parsing.
 */
#include "cli/common_options.h"

namespace unitrate::tool {

namespace {

constexpr const char* METRIC_HELP =
    "1: a load expects the unit system MET; 0: it expects any other (only 0 or 1)";

}  // namespace

void add_quiet_option(CLI::App* command, bool& quiet) {
  command->add_flag("-q,--quiet", quiet, "Show errors only: no progress, warnings or notes");
}

// The default in the help is read from metric at this moment, so the caller must have set it
// before.
void add_metric_option(CLI::App* command, int& metric) {
  command->add_option("--metric", metric, METRIC_HELP)
      ->check(CLI::IsMember({0, 1}))
      ->capture_default_str();
}

// Without the option the value stays empty, which lets a command tell "not given" from 0.
void add_metric_option(CLI::App* command, std::optional<int>& metric) {
  command->add_option("--metric", metric, METRIC_HELP)->check(CLI::IsMember({0, 1}));
}

CLI::Option* add_input_argument(CLI::App* command, const std::string& name, std::string& input,
                                const std::string& what) {
  return command->add_option(name, input, what + " (- for standard input)")->required();
}

}  // namespace unitrate::tool
