/*
 * Keeps a window of unread bytes, from begin_ to end_, over a growing buffer filled from a
 * descriptor. Callers look at buffered(), call read_more() when they need more, and consume() what
 * they have used.
 */
#include "io/stream_input.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/platform_files.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;
}

StreamInput::StreamInput(const std::string& path) : buffer_(BLOCK_SIZE) {
  if (path == "-") {
    name_ = std::string(STDIN_NAME);
    fd_ = STDIN_FILENO;
    return;
  }
  name_ = path;
  fd_ = ::open(path.c_str(), read_only_open_flags());
  if (fd_ < 0) {
    // Taken before the directory check, which may change errno.
    const std::string reason = errno_text();
    // Windows refuses to open a directory at all.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      fail(path + ": is a directory, not a file");
    }
    fail(path + ": cannot open: " + reason);
  }
  owned_ = true;
  struct stat info {};
  // POSIX systems open a directory for reading without complaint, so it is caught here.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    fail(path + ": is a directory, not a file");
  }
  if (S_ISREG(info.st_mode)) size_hint_ = static_cast<std::uint64_t>(info.st_size);
}

StreamInput::~StreamInput() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool StreamInput::read_more() {
  if (at_end_) return false;
  // Moving the unread bytes invalidates earlier views from buffered().
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // With 600 KiB unread in a 1 MiB buffer, 424 KiB are free, under half a block, so it doubles to
  // 2 MiB.
  if (buffer_.size() - end_ < BLOCK_SIZE / 2) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(name_ + ": cannot read: " + errno_text());
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
}

}  // namespace unitrate::tool
