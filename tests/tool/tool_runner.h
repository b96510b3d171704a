#pragma once

#include <string>
#include <vector>

namespace unitrate::testing {

// What one run of the unitrate binary did.
struct ToolRun {
  int exit_status = -1;  // -1 when it did not exit normally (a crash)
  std::string out;
  std::string err;
};

// Runs the built unitrate binary with `arguments` in the current
// directory, standard input empty, and waits for it.
ToolRun run_tool(const std::vector<std::string>& arguments);
// The same with `input` on its standard input.
ToolRun run_tool_on_input(const std::vector<std::string>& arguments, const std::string& input);

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// Reads and writes files of the current directory, byte for byte.
std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// The names in the current directory, sorted.
std::vector<std::string> directory_names();

}  // namespace unitrate::testing
