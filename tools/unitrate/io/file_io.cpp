#include "io/file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/input_file.h"
#include "tool_error.h"

namespace unitrate::tool {

std::string read_rest(InputFile& input) {
  std::string content;
  while (const std::size_t got = input.available(InputFile::block_size())) {
    content.append(input.data(), got);
    input.consume(got);
  }
  return content;
}

namespace {

mode_t mode_for(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (directory / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail(path + ": cannot create a temporary file beside it: " + errno_text());

  const bool ok = ::fchmod(fd, mode_for(path)) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
  const std::string reason = ok ? "" : errno_text();
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(temporary.c_str());
    fail(path + ": cannot write: " + (ok ? errno_text() : reason));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string rename_reason = errno_text();
    ::unlink(temporary.c_str());
    fail(path + ": cannot replace: " + rename_reason);
  }
}

}  // namespace unitrate::tool
