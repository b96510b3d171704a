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
// large blocks; from a source that the caller reads (a file it opened
// itself, standard input); or from bytes already in memory. Either way the
// loader sees the same three calls: available(), data() and consume().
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

  // Reads up to `size` bytes from `source` into `into` and returns how
  // many it read: 0 at the end or on an error, both of which end the
  // input. It must not throw (a caller keeps its error for later).
  using ReadFunction = std::size_t (*)(void* source, unsigned char* into,
                                       std::size_t size) noexcept;
  // The bytes that `read` delivers from `source`, which must outlive the
  // input; `size_hint` is the number of bytes expected (0 if unknown), and
  // only sizes the store in advance. Always open.
  RateFileInput(ReadFunction read, void* source, unsigned long long size_hint);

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

  std::optional<FileHandle> file_;           // for a path
  ReadFunction read_ = nullptr;              // reads a file or the caller's source
  void* source_ = nullptr;                   // file_'s handle, or the caller's source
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
