#include "cli/usage_errors.h"

#include <cctype>
#include <climits>
#include <optional>
#include <string_view>

#include "cli/command_suggestion.h"
#include "formats/number_text.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

std::string help_hint(const CLI::App* command) {
  return command == nullptr ? " (see unitrate help)"
                            : " (see unitrate help " + command->get_name() + ")";
}

// The option that `name` (--long, -s, or a positional's name) names.
const CLI::Option* option_named(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    if (option->check_name(name)) return option;
  }
  return nullptr;
}

// What a message calls an option: its name, and a positional argument's
// in capitals, as the man page writes it (FILE, OLD, NEW).
std::string display_name(const CLI::App& command, const std::string& name) {
  const CLI::Option* option = option_named(command, name);
  if (option == nullptr || option->nonpositional()) return name;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A description as the end of a sentence, up to its first colon: "The
// rate file to write (- for ...): a file ..." -> "the rate file to write
// (- for ...)".
std::string in_sentence(std::string description) {
  description = description.substr(0, description.find(':'));
  if (description.size() > 1 && description[0] >= 'A' && description[0] <= 'Z' &&
      !(description[1] >= 'A' && description[1] <= 'Z')) {
    description[0] = static_cast<char>(description[0] - 'A' + 'a');
  }
  return description;
}

// A number as CLI11 would take it for a positional, not an option.
bool looks_like_number(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      return false;
    }
  }
  return digit;
}

// Flags expect no value.
bool takes_value(const CLI::Option& option) { return option.get_expected_max() != 0; }

[[noreturn]] void fail_unknown_option(const CLI::App& tool, const CLI::App& command,
                                      const std::string& name) {
  std::vector<std::string> names;
  for (const CLI::App* app : {&command, &tool}) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& long_name : option->get_lnames()) names.push_back("--" + long_name);
    }
  }
  std::string message =
      "'" + name + "' is not " +
      (&command == &tool ? std::string("a unitrate option") : "an option of " + command.get_name());
  if (name.starts_with("--")) {
    if (const auto suggestion = suggest_command(name, names)) {
      message += "; did you mean '" + *suggestion + "'?";
    }
  }
  fail(message + help_hint(&command == &tool ? nullptr : &command));
}

// The option of `command` (or the tool's own) that `name` names.
const CLI::Option* known_option(const CLI::App& tool, const CLI::App& command,
                                const std::string& name) {
  if (const CLI::Option* option = option_named(command, name)) return option;
  if (const CLI::Option* option = option_named(tool, name)) return option;
  fail_unknown_option(tool, command, name);
}

// How many positional arguments `command` takes (INT_MAX: no limit).
int positional_room(const CLI::App& command) {
  int room = 0;
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional() || option->nonpositional()) continue;
    const int most = option->get_items_expected_max();
    if (most >= INT_MAX / 2 || option->get_expected_max() >= INT_MAX / 2) return INT_MAX;
    room += most;
  }
  return room;
}

std::string positional_names(const CLI::App& command) {
  std::string names;
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_positional() && !option->nonpositional()) {
      names += (names.empty() ? "" : " ") + display_name(command, option->get_name());
    }
  }
  return names.empty() ? "no other arguments" : names;
}

}  // namespace

void add_whole_number_checks(CLI::App& tool) {
  // Read as the tables read an integer, decimal only (CLI11 itself takes
  // 0x10 for 16 and 012 for 10), and handed on in plain digits.
  const CLI::Validator whole_number(
      [](std::string& text) -> std::string {
        const Result<std::int32_t> parsed = parse_int32(text);
        if (!parsed.ok()) return parsed.status().message();
        text = std::to_string(*parsed);
        return {};
      },
      "", "decimal int32");
  for (CLI::App* command : tool.get_subcommands({})) {
    for (CLI::Option* option : command->get_options({})) {
      if (option->get_type_name().starts_with("INT")) option->transform(whole_number);
    }
  }
}

void check_command_arguments(const CLI::App& tool, const CLI::App& command,
                             const std::vector<std::string>& arguments) {
  const int room = positional_room(command);
  int positionals = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;  // the rest are positional; CLI11 counts them
    const bool option = argument.size() > 1 && argument[0] == '-' && !looks_like_number(argument);
    if (!option) {
      if (++positionals > room) {
        fail(command.get_name() + ": unexpected argument '" + argument + "'; " +
             command.get_name() + " takes " + positional_names(command) + " and options" +
             help_hint(&command));
      }
      continue;
    }
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const CLI::Option* known = known_option(tool, command, argument.substr(0, equals));
      if (takes_value(*known) && equals == std::string::npos) ++i;  // its value
      continue;
    }
    // -x, -xVALUE, or short flags together (-qV).
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const CLI::Option* known = known_option(tool, command, std::string{'-', argument[at]});
      if (takes_value(*known)) {
        if (at + 1 == argument.size()) ++i;  // its value is the next argument
        break;
      }
    }
  }
}

std::string usage_error_message(const CLI::App* command, const CLI::ParseError& error) {
  std::string text = error.what();
  const std::string hint = help_hint(command);
  const std::string& kind = error.get_name();
  if (kind == "RequiredError" && text.ends_with(" is required") && command != nullptr) {
    const std::string name = text.substr(0, text.size() - std::string_view(" is required").size());
    const CLI::Option* option = option_named(*command, name);
    const std::string what = option != nullptr ? in_sentence(option->get_description()) : name;
    return command->get_name() + ": no " + display_name(*command, name) + " given" +
           (what != name ? ": " + what : "") + hint;
  }
  if (kind == "ArgumentMismatch" && command != nullptr) {
    const std::size_t colon = text.find(": ");
    const CLI::Option* option =
        colon == std::string::npos ? nullptr : option_named(*command, text.substr(0, colon));
    if (option != nullptr) {
      return text.substr(0, colon) + ": no value given: " + in_sentence(option->get_description()) +
             hint;
    }
  }
  // A check's message: "NAME: what is wrong".
  const std::size_t colon = text.find(": ");
  if (kind == "ValidationError" && command != nullptr && colon != std::string::npos) {
    return display_name(*command, text.substr(0, colon)) + text.substr(colon) + hint;
  }
  return text + hint;
}

}  // namespace unitrate::tool
