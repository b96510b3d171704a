#include "tool_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unitrate::testing {

namespace {

// A file outside the current directory that receives one output stream.
struct CaptureFile {
  std::string path;
  int fd = -1;
  CaptureFile() {
    path = (std::filesystem::temp_directory_path() / "unitrate-tool-out-XXXXXX").string();
    fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
  }
  ~CaptureFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  std::string content() const { return read_bytes(path); }
};

}  // namespace

ToolRun run_tool(const std::vector<std::string>& arguments) {
  return run_tool_on_input(arguments, "");
}

ToolRun run_tool_on_input(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<std::string> argv_strings{UNITRATE_TOOL_PATH};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  CaptureFile in;
  write_bytes(in.path, input);
  CaptureFile out;
  CaptureFile err;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int input_fd = ::open(in.path.c_str(), O_RDONLY);
    ::dup2(input_fd, 0);
    ::dup2(out.fd, 1);
    ::dup2(err.fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ToolRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = out.content();
  run.err = err.content();
  return run;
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
