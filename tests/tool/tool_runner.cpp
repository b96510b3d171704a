#include "tool_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#  include <windows.h>

#  include "support/beside_program.h"
#else
#  include <fcntl.h>
#  include <signal.h>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace unitrate::testing {

std::vector<std::string> tool_argv(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{UNITRATE_TOOL_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

#if defined(_WIN32)

namespace {

// An unnamed temporary file for one of the child's standard streams; it
// goes away when the handle is closed.
class StreamFile {
 public:
  StreamFile() {
    wchar_t directory[MAX_PATH];
    wchar_t path[MAX_PATH];
    if (GetTempPathW(MAX_PATH, directory) == 0 ||
        GetTempFileNameW(directory, L"urt", 0, path) == 0) {
      throw std::runtime_error("GetTempFileName failed");
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = CreateFileW(
        path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFile failed");
  }
  ~StreamFile() { CloseHandle(handle_); }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  HANDLE handle() const { return handle_; }
  // Writes `bytes` and goes back to the start, for the child to read.
  void fill(const std::string& bytes) const {
    DWORD written = 0;
    if (!bytes.empty() &&
        (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
      throw std::runtime_error("WriteFile failed");
    }
    // The child inherits this same open file with its position, so without the rewind it would
    // start reading at the end.
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
  }
  std::string content() const {
    // The child's writes moved the shared position to the end of the output; reading starts from
    // the front again.
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    std::string content;
    char block[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop.
    while (ReadFile(handle_, block, sizeof block, &got, nullptr) && got > 0) {
      content.append(block, got);
    }
    return content;
  }

 private:
  HANDLE handle_;
};

// One argument as the C runtime's start-up code splits a command line:
// quoted when it holds blanks or quotes or is empty, with the backslashes
// before a quote doubled.
std::string quoted_argument(const std::string& argument) {
  // Backslashes alone need no quoting: C:\dir stays as it is, while an empty argument must become
  // "" or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote. For a\"b one backslash is pending at the quote,
    // so 2 * 1 + 1 = 3 are written and then the quote; before another character the pending ones
    // are written unchanged.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled to keep it from being
  // read as a literal one.
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// An argument as a Windows program's command line holds it: the test's
// UTF-8 for UTF-8, any other bytes in the ANSI code page (as a narrow
// CreateProcess would take them).
std::wstring wide_argument(const std::string& argument) {
  const auto convert = [&](UINT code_page, DWORD flags) {
    const int size = MultiByteToWideChar(code_page, flags, argument.data(),
                                         static_cast<int>(argument.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
      MultiByteToWideChar(code_page, flags, argument.data(), static_cast<int>(argument.size()),
                          wide.data(), size);
    }
    return wide;
  };
  const std::wstring utf8 = convert(CP_UTF8, MB_ERR_INVALID_CHARS);
  return !utf8.empty() || argument.empty() ? utf8 : convert(CP_ACP, 0);
}

}  // namespace

// The Windows test program is built beside unitrate.exe, which
// UNITRATE_TOOL_PATH names. There is no RLIMIT_FSIZE to set, and the
// tests that act on a running program (signals, a terminal) are for POSIX
// systems only: RunningProgram has no Windows form.
ToolRun run_tool(const std::vector<std::string>& arguments, const RunSetup& setup) {
  if (setup.file_size_limit >= 0) throw std::logic_error("no file size limit on Windows");
  const std::string tool = beside_program(UNITRATE_TOOL_PATH);
  std::wstring wide_line = wide_argument(quoted_argument(tool));
  for (const std::string& argument : arguments) {
    wide_line += L" " + wide_argument(quoted_argument(argument));
  }

  StreamFile in;
  in.fill(setup.input);
  StreamFile out;
  StreamFile err;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.handle();
  startup.hStdOutput = setup.stdout_to_input ? in.handle() : out.handle();
  startup.hStdError = err.handle();
  PROCESS_INFORMATION process{};
  // Wine on a loaded machine now and then fails to start a process with
  // ERROR_INTERNAL_ERROR, which says nothing of the program or its
  // arguments: that alone is tried again, a few times.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(utf8_path(tool).c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, nullptr, &startup, &process)) {
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 5) {
      throw std::runtime_error("CreateProcess failed for " + tool + ": error " +
                               std::to_string(error));
    }
    Sleep(200);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  ToolRun run;
  // An exception that ends the process leaves its code (0xC0000005 and the
  // like) as the exit code.
  run.exit_status = code >= 0xC0000000U ? -1 : static_cast<int>(code);
  if (!setup.stdout_to_input) run.out = out.content();
  run.err = err.content();
  return run;
}

#else

namespace {

// A new file outside the current directory.
std::string temporary_file(const std::string& content) {
  // mkstemp replaces the X characters in place, so it needs the string's own buffer. Keeping these
  // files out of the current directory keeps them out of directory_names().
  std::string path = (std::filesystem::temp_directory_path() / "unitrate-tool-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  if (!content.empty()) write_bytes(path, content);
  return path;
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& arguments, const RunSetup& setup)
    : out_path_(temporary_file("")), err_path_(temporary_file("")) {
  // execvp wants writable, null-terminated pointers. They point into this copy, which must not
  // change or go away before the fork.
  std::vector<std::string> argv_strings = arguments;
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string input_path = setup.input.empty() ? "/dev/null" : temporary_file(setup.input);

  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child does not return into the test: execvp replaces it, or _exit(127) ends it without
  // running the test's destructors.
  if (pid_ == 0) {
    const int input = ::open(input_path.c_str(), setup.stdout_to_input ? O_RDWR : O_RDONLY);
    // With stdout_to_input both streams are one open file and share one position, as a shell's <>
    // redirection would give.
    const int out = setup.stdout_to_input ? input : ::open(out_path_.c_str(), O_WRONLY);
    const int err = ::open(err_path_.c_str(), O_WRONLY);
    ::dup2(input, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Set in the child after the fork, so the test itself stays unlimited; the limit carries over
    // through execvp.
    if (setup.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                         static_cast<rlim_t>(setup.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // Left empty for /dev/null, so that wait() does not try to remove it.
  input_path_ = setup.input.empty() ? "" : input_path;
}

// A test that returns early, as after a failed assertion, leaves neither a process nor temporary
// files behind.
RunningProgram::~RunningProgram() {
  if (!waited_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

// For use before wait(): once the child is reaped, its number may belong to another process.
void RunningProgram::send_signal(int signal) const { ::kill(pid_, signal); }

// To be called once, since it reaps the child and removes the files it has read.
ToolRun RunningProgram::wait() {
  int status = 0;
  // A signal to the test can interrupt waitpid, which is then simply called again.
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

#endif

ToolRun run_tool_on_input(const std::vector<std::string>& arguments, const std::string& input) {
  RunSetup setup;
  setup.input = input;
  return run_tool(arguments, setup);
}

// A final line feed adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::filesystem::path utf8_path(const std::string& path) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(utf8_path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Directory order is unspecified, hence the sort. Names that start with a dot are listed too, so a
// leftover hidden temporary file shows.
std::vector<std::string> directory_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace unitrate::testing
