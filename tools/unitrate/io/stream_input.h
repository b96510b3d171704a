#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unitrate::tool {

// The name under which standard input appears in messages.
inline constexpr std::string_view STDIN_NAME = "<stdin>";

// Reads a named file, or standard input for the name "-", in large
// blocks, so that a table of any size is read in bounded memory. The
// bytes not yet consumed stay buffered; reading more keeps them (moved to
// the front), so a caller can look ahead over one row before taking it.
class StreamInput {
 public:
  // Fails with a message naming the file if it cannot be opened.
  explicit StreamInput(const std::string& path);
  ~StreamInput();
  StreamInput(const StreamInput&) = delete;
  StreamInput& operator=(const StreamInput&) = delete;

  // The name for messages: the path, or <stdin>.
  const std::string& name() const { return name_; }

  // The buffered bytes from the current position on.
  std::string_view buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }
  // Reads another block behind the buffered bytes (growing the buffer when
  // they fill it); false once the input has ended. Fails on a read error.
  bool read_more();
  void consume(std::size_t count) {
    begin_ += count;
    consumed_ += count;
  }
  // The bytes consumed so far, and the size of a regular file when it was
  // opened (0 otherwise), for a progress line.
  std::uint64_t consumed() const { return consumed_; }
  std::uint64_t size_hint() const { return size_hint_; }

 private:
  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  bool at_end_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
  std::uint64_t size_hint_ = 0;
};

}  // namespace unitrate::tool
