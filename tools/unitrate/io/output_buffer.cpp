/*
 * Gathers output in a string and passes it on to a C stream, either past a size threshold or on
 * request.
 */
#include "io/output_buffer.h"

#include "tool_error.h"

namespace unitrate::tool {

namespace {
constexpr std::size_t FLUSH_SIZE = std::size_t{256} * 1024;
}

void OutputBuffer::maybe_flush() {
  if (text_.size() >= FLUSH_SIZE) flush();
}

void OutputBuffer::flush() {
  const bool written = std::fwrite(text_.data(), 1, text_.size(), stream_) == text_.size();
  // Emptied even after a failed write, so that the same bytes are not sent twice.
  text_.clear();
  if (!written || std::fflush(stream_) != 0) fail("cannot write the output: " + errno_text());
}

}  // namespace unitrate::tool
