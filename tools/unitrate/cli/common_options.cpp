/*
 * Builds the options and value checks that the subcommands share, so that each accepts the same
 * values and words its refusals alike. CLI11 calls a validator on the given text during the parse:
 * an empty returned string accepts it, and another is the error shown. The checks here leave the
 * text as it came, so code that converts it later, such as delimiter_named, relies on the check
 * having passed.
 */
#include "cli/common_options.h"

#include <algorithm>

#include "formats/json_text.h"

namespace unitrate::tool {

namespace {

constexpr const char* METRIC_HELP =
    "1: a load expects the unit system MET; 0: it expects any other (only 0 or 1)";

// Refuses an empty name, which would be taken for the current directory.
CLI::Validator non_empty_name() {
  return {[](std::string& name) {
            return name.empty()
                       ? std::string("an empty name; give a file, or - for standard output")
                       : std::string();
          },
          ""};
}

}  // namespace

std::string names_text(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first name gets no separator, even when it is also the last, so one name stands alone.
    // With csv, json and html the separators are "", ", " and " or ", giving "csv, json or html".
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

std::string quoted_text(const std::string& text) { return json_quoted(text); }

CLI::Validator one_of(const std::vector<std::string>& names) {
  // The names are captured by copy because the validator runs at parse time, when the caller's
  // list, often a temporary, is gone.
  return {[names](std::string& text) {
            return std::find(names.begin(), names.end(), text) != names.end()
                       ? std::string()
                       : json_quoted(text) + " is not one of " + names_text(names);
          },
          "{" + CLI::detail::join(names, ",") + "}"};
}

CLI::Validator at_least(long long low) {
  return {[low](std::string& text) {
            std::size_t end = 0;
            long long value = 0;
            try {
              // stoll stops at the first character that is not part of the number, so end must
              // reach the end of the text: "12x" gives 12 with end 2 of 3 and is refused. Text
              // with no number, or one too large for long long, throws and is refused through end
              // = 0.
              value = std::stoll(text, &end);
            } catch (const std::exception&) {
              end = 0;
            }
            if (end == 0 || end != text.size() || value < low) {
              return json_quoted(text) + " is not a whole number from " + std::to_string(low) +
                     " on";
            }
            return std::string();
          },
          ""};
}

void add_quiet_option(CLI::App* command, bool& quiet) {
  command->add_flag("-q,--quiet", quiet, "Show errors only: no progress, warnings or notes");
}

void add_metric_option(CLI::App* command, int& metric) {
  command->add_option("--metric", metric, METRIC_HELP)
      ->check(one_of({"0", "1"}))
      ->capture_default_str();
}

void add_metric_option(CLI::App* command, std::optional<int>& metric) {
  // Left empty when the option is not given, so a command can tell that from 0 or 1; hence no
  // default is shown.
  command->add_option("--metric", metric, METRIC_HELP)->check(one_of({"0", "1"}));
}

CLI::Option* add_delimiter_option(CLI::App* command, std::string& text) {
  return command
      ->add_option("--delimiter", text,
                   "What separates a CSV table's fields: one character (, ; | ...) or tab")
      ->check([](const std::string& given) -> std::string {
        if (given == "tab") return {};
        // The size counts bytes, so a character that takes several in UTF-8 is refused, as is an
        // empty text.
        if (given.size() != 1 || given == "\"" || given == "\r" || given == "\n") {
          return "the delimiter is one character other than a quote or a line break, or tab";
        }
        return {};
      })
      ->capture_default_str();
}

// The text must not be empty, since front() needs a character; the check above and the default ","
// see to that.
char delimiter_named(const std::string& text) { return text == "tab" ? '\t' : text.front(); }

CLI::Option* add_output_option(CLI::App* command, std::string& output, const std::string& what) {
  return command
      ->add_option("-o,--output", output,
                   what +
                       " (- for standard output): a file, or the file a link names, is replaced "
                       "only once all is written; a device or FIFO is written into")
      ->check(non_empty_name());
}

CLI::Option* add_input_argument(CLI::App* command, const std::string& name, std::string& input,
                                const std::string& what) {
  return command->add_option(name, input, what + " (- for standard input)")->required();
}

}  // namespace unitrate::tool
