/*
 * Opens an input, records what fstat tells about it, and serves its bytes through one buffer. The
 * unread bytes lie between begin_ and end_: read_more() adds behind end_, consume() advances
 * begin_, and available() loops over read_more(), since one read may bring less than was asked
 * for. A pointer or view into the buffer holds only until the next call that reads more.
 */
#include "io/input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/platform_files.h"
#include "tool_error.h"

namespace unitrate::tool {

InputFile::InputFile(const std::string& name, const std::string& display_name)
    : buffer_(BLOCK_SIZE) {
  if (name == "-") {
    name_ = std::string(STDIN_NAME);
    fd_ = STDIN_FILENO;
    owned_ = false;
  } else {
    name_ = name;
    fd_ = open_path(name, read_only_open_flags());
    if (fd_ < 0) {
      // Taken before file_kind(), whose own system call may overwrite errno.
      const std::string reason = open_failure_text();
      // Windows refuses to open a directory at all.
      if (file_kind(name) == FileKind::directory) {
        fail(Status::in_file(name_, "is a directory, not a file"));
      }
      fail(Status::in_file(name_, "cannot open: " + reason));
    }
  }
  if (!display_name.empty()) name_ = display_name;
  struct stat status {};
  if (::fstat(fd_, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      // The destructor does not run for an object whose constructor did not finish, so the
      // descriptor is closed here.
      if (owned_) ::close(fd_);
      fail(Status::in_file(name_, "is a directory, not a file"));
    }
    identity_.known = file_number_of(fd_, identity_.device, identity_.inode);
    if (S_ISREG(status.st_mode)) size_hint_ = static_cast<std::uint64_t>(status.st_size);
  }
}

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

std::size_t InputFile::available(std::size_t want) {
  if (want > BLOCK_SIZE) want = BLOCK_SIZE;
  while (end_ - begin_ < want && read_more()) {
  }
  return end_ - begin_ < want ? end_ - begin_ : want;
}

bool InputFile::read_more() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Keeps at least half a block free, as a read into no space returns 0 and would pass for the end
  // of the input. With 600 KiB unread in a 1 MiB buffer, 424 KiB are free, so it doubles to 2 MiB.
  if (buffer_.size() - end_ < BLOCK_SIZE / 2) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(Status::in_file(name_, "cannot read: " + errno_text()));
    if (got == 0) {
      // Remembered, so that later calls do not read again, which on a terminal would wait for new
      // input.
      at_end_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
}

FileIdentity identity_of_path(const std::string& path) {
  FileIdentity identity;
  identity.known = file_number_of(path, identity.device, identity.inode);
  return identity;
}

FileIdentity input_identity_of(const std::string& name) {
  if (name != "-") return identity_of_path(name);
  FileIdentity identity;
  identity.known = file_number_of(STDIN_FILENO, identity.device, identity.inode);
  return identity;
}

}  // namespace unitrate::tool
