/*
 * Makes an input readable repeatedly by settling on a path when constructed: a regular file keeps
 * its own, while a stream is drained block by block into a mkstemp file. The destructor removes
 * only such a copy.
 */
#include "io/spooled_input.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "io/input_file.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked for, so the loop goes on with the rest.
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A FIFO or a device, which can be read only once.
bool is_stream(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

}  // namespace

SpooledInput::SpooledInput(const std::string& input) : path_(input), name_(input) {
  // A path that cannot be examined counts as no stream and is kept, so its error appears when it
  // is opened.
  if (input != "-" && !is_stream(input)) return;
  InputFile in(input);
  name_ = in.name();
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  path_ = ((error ? std::filesystem::path("/tmp") : directory) / "unitrate-stdin-XXXXXX").string();
  // mkstemp replaces the X's inside path_ itself, which then names the copy.
  const int fd = ::mkstemp(path_.data());
  if (fd < 0) fail(name_ + ": cannot make a temporary copy: " + errno_text());
  temporary_ = true;
  bool ok = true;
  while (const std::size_t got = in.available(InputFile::block_size())) {
    ok = ok && write_all(fd, in.data(), got);
    in.consume(got);
  }
  const std::string reason = ok ? "" : errno_text();
  ::close(fd);
  if (!ok) fail(name_ + ": cannot make a temporary copy: " + reason);
}

SpooledInput::~SpooledInput() {
  if (temporary_) ::unlink(path_.c_str());
}

}  // namespace unitrate::tool
