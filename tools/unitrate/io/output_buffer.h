#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "io/output_file.h"

namespace unitrate::tool {

// Collects output and writes it to a stream in large blocks, so that a
// long dump streams at a steady pace and a write error is noticed. Given
// the name of an output, "-" is standard output (a terminal too) and any
// other name is an OutputFile: a regular file is replaced only by
// finish(), so that an error or a signal before it leaves the file as it
// was.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* stream) : stream_(stream) {}
  explicit OutputBuffer(const std::string& output);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return text_; }
  // Writes the buffer out once it has grown large.
  void maybe_flush();
  // Writes everything out; fails if the output could not take it.
  void flush();
  // Writes everything out and makes the output final (a replaced file is
  // renamed into place).
  void finish();

 private:
  // Writes out the buffer's first `size` bytes.
  void write_out(std::size_t size);

  std::FILE* stream_ = nullptr;
  std::unique_ptr<OutputFile> file_;  // when not standard output
  std::string text_;
};

}  // namespace unitrate::tool
