// unitrate: builds, inspects, checks and queries rate files.
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_suggestion.h"
#include "cli/command_table.h"
#include "cli/usage_errors.h"
#include "io/console_text.h"
#include "io/platform_files.h"
#include "io/signal_cleanup.h"
#include "tool_error.h"

namespace {

using unitrate::tool::Command;

// Where the command is in the arguments: the first one that is not an
// option (the tool itself takes only flags before it); argc if none.
int command_index(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::string_view(argv[i]).starts_with('-')) return i;
  }
  return argc;
}

int run(int argc, char** argv) {
  CLI::App app{"unitrate: build, inspect, check and query rate files (UCE.DAT)", "unitrate"};
  app.set_version_flag("-V,--version", std::string("unitrate ") + UNITRATE_VERSION);
  // Options are spelt --name on every system: CLI11 would also take
  // "/name" on Windows, which makes a path such as /data/rates.csv an option.
  app.allow_windows_style_options(false);
  app.footer(
      "Run 'unitrate help COMMAND' or 'unitrate COMMAND --help' for a command's options.\n"
      "Every command takes -q/--quiet (errors only); - names standard input or output.\n"
      "Exit status: 0 success; 1 check found warnings only, get found nothing, query\n"
      "found errors in some rows, or diff found differences; 2 an error (messages on\n"
      "standard error, one line each);\n"
      "128+N when ended by signal N (SIGINT, SIGTERM, SIGHUP), the file being replaced\n"
      "left as it was.");
  const std::vector<Command> commands = unitrate::tool::add_all_commands(app);
  unitrate::tool::add_whole_number_checks(app);

  const std::vector<std::string> names = unitrate::tool::command_names(app);
  const int at = command_index(argc, argv);
  const std::string_view name = at < argc ? std::string_view(argv[at]) : std::string_view();
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
    unitrate::tool::fail(unitrate::tool::unknown_command_message(name, names));
  }
  if (name == "help" && std::string_view(argv[1]) == "help") {
    return unitrate::tool::run_help(app, std::vector<std::string>(argv + 2, argv + argc));
  }
  const CLI::App* command = nullptr;
  for (const Command& c : commands) {
    if (c.app->get_name() == name) command = c.app;
  }
  unitrate::tool::check_command_arguments(app, app, std::vector<std::string>(argv + 1, argv + at));
  if (command != nullptr) {
    unitrate::tool::check_command_arguments(app, *command,
                                            std::vector<std::string>(argv + at + 1, argv + argc));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    unitrate::tool::fail(unitrate::tool::usage_error_message(command, e));
  }

  for (const Command& command : commands) {
    if (command.app->parsed()) return command.run();
  }
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  unitrate::tool::fail("a command is required: " + list + " (see unitrate help)");
}

// The arguments as text (UTF-8 on Windows, see platform_files.h), for
// CLI11, which takes them as argc and argv.
int run_arguments(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return run(static_cast<int>(arguments.size()), argv.data());
}

template <class Character>
int start(int argc, Character** argv) {
  unitrate::tool::install_signal_cleanup();
  unitrate::tool::prepare_standard_streams();
  try {
    return run_arguments(unitrate::tool::command_line_arguments(argc, argv));
  } catch (const unitrate::tool::ToolError& e) {
    unitrate::tool::print_message(e.status.text());
  } catch (const std::bad_alloc&) {
    unitrate::tool::print_message("out of memory");
  } catch (const std::exception& e) {
    unitrate::tool::print_message(e.what());
  }
  return 2;
}

}  // namespace

#if defined(_WIN32)
// The UTF-16 command line (linked with -municode), which holds any name
// that a Windows path may, where main's arguments would be in the ANSI
// code page.
int wmain(int argc, wchar_t** argv) { return start(argc, argv); }
#else
int main(int argc, char** argv) { return start(argc, argv); }
#endif
