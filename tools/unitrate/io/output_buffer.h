#pragma once

#include <cstdio>
#include <string>

namespace unitrate::tool {

// Collects output and writes it to a stream in large blocks, so that a
// long dump streams at a steady pace and a write error is noticed.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return text_; }
  // Writes the buffer out once it has grown large.
  void maybe_flush();
  // Writes everything out; fails if the stream could not take it.
  void flush();

 private:
  std::FILE* stream_;
  std::string text_;
};

}  // namespace unitrate::tool
