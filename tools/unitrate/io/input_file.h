#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unitrate::tool {

// The name under which standard input appears in messages.
inline constexpr std::string_view STDIN_NAME = "<stdin>";

// The device and inode of an open file, to tell when an output is one of
// the inputs.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;  // false for what has no such identity
  bool operator==(const FileIdentity&) const = default;
};

// Buffered input of a named file or, for the name "-", of standard input,
// read in large blocks so that memory stays bounded whatever the size:
// the tool's one reader of files. Opening fails with a message for a
// missing file and for a directory; a read error fails too, rather than
// looking like the end of the file.
//
// Two ways to read: records of a fixed size (available(), data(),
// consume()), or text scanned ahead (buffered(), read_more(), consume()):
// the bytes not yet consumed stay buffered, and reading more keeps them
// (moved to the front, the buffer grown when they fill it), so a reader
// can look ahead over one row before taking it.
class InputFile {
 public:
  // `display_name`, when not empty, is what messages call the file.
  explicit InputFile(const std::string& name, const std::string& display_name = "");
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The name for messages: the path, or <stdin>.
  const std::string& name() const { return name_; }
  bool is_stdin() const { return !owned_; }
  FileIdentity identity() const { return identity_; }
  // The size of a regular file when it was opened, 0 otherwise.
  std::uint64_t size_hint() const { return size_hint_; }
  // The bytes consumed so far.
  std::uint64_t position() const { return consumed_; }

  // Buffers up to `want` bytes (at most block_size()) and returns how many
  // are buffered: fewer than `want` only when the input ends first.
  std::size_t available(std::size_t want);
  const char* data() const { return buffer_.data() + begin_; }
  void consume(std::size_t count) {
    begin_ += count;
    consumed_ += count;
  }

  // The buffered bytes from the current position on.
  std::string_view buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }
  // Reads another block behind the buffered bytes; false once the input
  // has ended.
  bool read_more();

  static constexpr std::size_t block_size() { return BLOCK_SIZE; }

 private:
  static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;

  std::string name_;
  int fd_ = -1;
  bool owned_ = true;
  FileIdentity identity_;
  std::uint64_t size_hint_ = 0;
  std::uint64_t consumed_ = 0;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

// The identity of the file at `path` (following symbolic links), if it
// exists.
FileIdentity identity_of_path(const std::string& path);
// The same for an input name, "-" being standard input.
FileIdentity input_identity_of(const std::string& name);

}  // namespace unitrate::tool
