#pragma once

#include <cstddef>
#include <memory>

namespace unitrate {

// An open file, closed when the handle goes out of scope.
class FileHandle {
 public:
  // Opens `path` read-only, in binary mode, letting other readers and
  // writers open the file too. is_open() tells whether that worked.
  explicit FileHandle(const char* path) noexcept;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool is_open() const noexcept;

  // Reads up to `size` bytes; returns how many were read, 0 at the end of
  // the file or on a read error (both end the input).
  std::size_t read(unsigned char* into, std::size_t size) noexcept;

  // The size of a regular file when it was opened, or 0 if unknown.
  unsigned long long size_at_open() const noexcept { return size_at_open_; }

 private:
#if defined(_WIN32)
  void* handle_;
#else
  int fd_;
#endif
  unsigned long long size_at_open_ = 0;
};

// Buffered input of a whole file, read in large blocks. A regular file is
// read up to the size it had when it was opened, so a file that another
// process keeps appending to cannot keep the reader going for ever; a file
// that shrinks meanwhile simply ends early.
class RateFileInput {
 public:
  explicit RateFileInput(const char* path);

  bool is_open() const noexcept { return file_.is_open(); }

  // Buffers up to `want` bytes (at most block_size()) and returns how many
  // are buffered: fewer than `want` only when the file ends first.
  std::size_t available(std::size_t want) noexcept;
  const unsigned char* data() const noexcept { return buffer_.get() + begin_; }
  void consume(std::size_t count) noexcept { begin_ += count; }

  // The number of bytes the file is expected to hold, 0 if unknown.
  unsigned long long size_hint() const noexcept { return file_.size_at_open(); }

  static constexpr std::size_t block_size() noexcept { return BLOCK_SIZE; }

 private:
  static constexpr std::size_t BLOCK_SIZE = std::size_t{256} * 1024;

  FileHandle file_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  unsigned long long left_to_read_ = 0;  // for a regular file of known size
  bool bounded_ = false;
  bool at_end_ = false;
};

}  // namespace unitrate
