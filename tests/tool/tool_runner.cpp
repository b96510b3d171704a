#include "tool_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unitrate::testing {

namespace {

// A new file outside the current directory.
std::string temporary_file(const std::string& content) {
  std::string path = (std::filesystem::temp_directory_path() / "unitrate-tool-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  if (!content.empty()) write_bytes(path, content);
  return path;
}

}  // namespace

std::vector<std::string> tool_argv(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{UNITRATE_TOOL_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments, const RunSetup& setup)
    : out_path_(temporary_file("")), err_path_(temporary_file("")) {
  std::vector<std::string> argv_strings = arguments;
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string input_path = setup.input.empty() ? "/dev/null" : temporary_file(setup.input);

  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int input = ::open(input_path.c_str(), setup.stdout_to_input ? O_RDWR : O_RDONLY);
    const int out = setup.stdout_to_input ? input : ::open(out_path_.c_str(), O_WRONLY);
    const int err = ::open(err_path_.c_str(), O_WRONLY);
    ::dup2(input, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (setup.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                         static_cast<rlim_t>(setup.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  input_path_ = setup.input.empty() ? "" : input_path;
}

RunningProgram::~RunningProgram() {
  if (!waited_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

void RunningProgram::send_signal(int signal) const { ::kill(pid_, signal); }

ToolRun RunningProgram::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
  }
  waited_ = true;
  ToolRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_bytes(out_path_);
  run.err = read_bytes(err_path_);
  ::unlink(out_path_.c_str());
  ::unlink(err_path_.c_str());
  if (!input_path_.empty()) ::unlink(input_path_.c_str());
  return run;
}

ToolRun run_tool(const std::vector<std::string>& arguments, const RunSetup& setup) {
  RunningProgram program(tool_argv(arguments), setup);
  ToolRun run = program.wait();
  if (setup.stdout_to_input) run.out.clear();
  return run;
}

ToolRun run_tool_on_input(const std::vector<std::string>& arguments, const std::string& input) {
  RunSetup setup;
  setup.input = input;
  return run_tool(arguments, setup);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> directory_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace unitrate::testing
