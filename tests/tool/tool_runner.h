#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace unitrate::testing {

// What one run of the unitrate binary did.
struct ToolRun {
  int exit_status = -1;  // -1 when it did not exit normally (a crash)
  std::string out;
  std::string err;
};

// How a run is set up beyond its arguments.
struct RunSetup {
  std::string input;             // standard input's bytes (a file, so it can be seeked)
  long file_size_limit = -1;     // RLIMIT_FSIZE in bytes, when not -1
  bool stdout_to_input = false;  // standard output is the same file as standard input
};

// Runs the built unitrate binary with `arguments` in the current
// directory, standard input empty (or as `setup` says), and waits for it.
ToolRun run_tool(const std::vector<std::string>& arguments, const RunSetup& setup = {});
// The same with `input` on its standard input.
ToolRun run_tool_on_input(const std::vector<std::string>& arguments, const std::string& input);

// A program started in the background with its output captured, for tests
// that act on it while it runs (signals, FIFOs, a terminal).
class RunningProgram {
 public:
  // `argv` names the program first (UNITRATE_TOOL_PATH for the tool).
  explicit RunningProgram(const std::vector<std::string>& argv, const RunSetup& setup = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void send_signal(int signal) const;
  // Waits for the program to end. exit_status is -1 when a signal ended it.
  ToolRun wait();

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
  std::string input_path_;  // standard input's file, removed after the run
  bool waited_ = false;
};

// The full argument list for the tool: its path, then `arguments`.
std::vector<std::string> tool_argv(const std::vector<std::string>& arguments);

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// A path given as UTF-8 text, as the tool takes paths on Windows (and as
// bytes, the same, elsewhere).
std::filesystem::path utf8_path(const std::string& path);

// Reads and writes files of the current directory, byte for byte; the
// paths are UTF-8.
std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// The names in the current directory, sorted.
std::vector<std::string> directory_names();

}  // namespace unitrate::testing
