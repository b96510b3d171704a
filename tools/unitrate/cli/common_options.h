#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace unitrate::tool {

// Checks of option values whose messages say what is accepted:
// "--format: 'xml' is not one of csv, json". one_of takes those names;
// at_least a whole number from `low` on; named_value a name, which it
// turns into its value's number for the option's conversion.
CLI::Validator one_of(const std::vector<std::string>& names);
CLI::Validator at_least(long long low);
template <typename T>
CLI::Validator named_value(const std::map<std::string, T>& values);

// -q/--quiet, which every command takes: only errors are shown (no
// progress line, no warnings or notes).
void add_quiet_option(CLI::App* command, bool& quiet);

// --metric, with the same accepted values wherever it appears: 1 (the
// file must be metric) or 0 (it must not).
void add_metric_option(CLI::App* command, int& metric);
void add_metric_option(CLI::App* command, std::optional<int>& metric);

// --delimiter, what separates a CSV table's fields, the same for every
// command that reads one: one character other than a quote or a line
// break, or "tab". The text is kept in `text` (its default, ","); the
// character is delimiter_named(text).
CLI::Option* add_delimiter_option(CLI::App* command, std::string& text);
char delimiter_named(const std::string& text);

// -o/--output, `what` it writes, with the same safety for every command:
// "-" is standard output; a regular file is replaced whole once all of it
// is written (io/output_file.h), and an empty name is refused.
CLI::Option* add_output_option(CLI::App* command, std::string& output, const std::string& what);

// An input file argument, where "-" is standard input.
CLI::Option* add_input_argument(CLI::App* command, const std::string& name, std::string& input,
                                const std::string& what);

// "a, b or c"; a value as messages quote it, "warn".
std::string names_text(const std::vector<std::string>& names);
std::string quoted_text(const std::string& text);

template <typename T>
CLI::Validator named_value(const std::map<std::string, T>& values) {
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const auto& entry : values) names.push_back(entry.first);
  return {[values, names](std::string& text) {
            const auto found = values.find(text);
            if (found == values.end()) {
              return quoted_text(text) + " is not one of " + names_text(names);
            }
            text = std::to_string(static_cast<long long>(found->second));
            return std::string();
          },
          "{" + CLI::detail::join(names, ",") + "}"};
}

}  // namespace unitrate::tool
