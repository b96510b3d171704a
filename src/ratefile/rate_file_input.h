#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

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

// The bytes of a rate file as the loader takes them: from a file, read in
// large blocks, or from bytes already in memory. Either way the loader
// sees the same three calls: available(), data() and consume().
//
// A regular file is read up to the size it had when it was opened, so a
// file that another process keeps appending to cannot keep the reader
// going for ever; a file that shrinks meanwhile simply ends early. Bytes
// in memory are used where they lie, without a copy.
class RateFileInput {
 public:
  // Opens `path` read-only (see FileHandle); is_open() tells whether that
  // worked.
  explicit RateFileInput(const char* path);
  // The bytes of a whole rate file, which must outlive the input. Always
  // open.
  explicit RateFileInput(std::span<const unsigned char> bytes) noexcept;

  bool is_open() const noexcept { return is_open_; }

  // Makes up to `want` bytes (at most block_size()) available at data()
  // and returns how many are: fewer than `want` only when the input ends
  // first.
  std::size_t available(std::size_t want) noexcept;
  const unsigned char* data() const noexcept { return bytes_ + begin_; }
  void consume(std::size_t count) noexcept { begin_ += count; }

  // The number of bytes the input is expected to hold, 0 if unknown.
  unsigned long long size_hint() const noexcept { return size_hint_; }

  static constexpr std::size_t block_size() noexcept { return BLOCK_SIZE; }

 private:
  static constexpr std::size_t BLOCK_SIZE = std::size_t{256} * 1024;

  std::optional<FileHandle> file_;           // none for bytes in memory
  std::unique_ptr<unsigned char[]> buffer_;  // a file's read buffer
  const unsigned char* bytes_ = nullptr;     // buffer_, or the bytes in memory
  std::size_t begin_ = 0;                    // unread bytes: bytes_[begin_, end_)
  std::size_t end_ = 0;
  unsigned long long size_hint_ = 0;
  unsigned long long left_to_read_ = 0;  // for a regular file of known size
  bool bounded_ = false;
  bool at_end_ = false;  // nothing more to read: from the start for memory
  bool is_open_ = false;
};

}  // namespace unitrate
