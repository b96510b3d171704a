#include "io/output_buffer.h"

#include "tool_error.h"

namespace unitrate::tool {

namespace {
constexpr std::size_t FLUSH_SIZE = std::size_t{256} * 1024;
}

OutputBuffer::OutputBuffer(const std::string& output) {
  if (output == "-") {
    stream_ = stdout;
  } else {
    file_ = std::make_unique<OutputFile>(output);
  }
}

void OutputBuffer::maybe_flush() {
  if (text_.size() >= FLUSH_SIZE) flush();
}

void OutputBuffer::flush() {
  if (file_) {
    file_->write(text_);
    text_.clear();
    return;
  }
  const bool written = std::fwrite(text_.data(), 1, text_.size(), stream_) == text_.size();
  text_.clear();
  if (!written || std::fflush(stream_) != 0) fail("cannot write the output: " + errno_text());
}

void OutputBuffer::finish() {
  flush();
  if (file_) file_->commit();
}

}  // namespace unitrate::tool
