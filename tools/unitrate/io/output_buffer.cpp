#include "io/output_buffer.h"

#include "io/console_text.h"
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
  if (text_.size() < FLUSH_SIZE) return;
  // Through the last whole line, so that a console, which decodes each
  // write on its own, never sees a character cut in two.
  const std::size_t end = text_.rfind('\n');
  write_out(end == std::string::npos ? text_.size() : end + 1);
}

void OutputBuffer::flush() { write_out(text_.size()); }

void OutputBuffer::write_out(std::size_t size) {
  const std::string_view part(text_.data(), size);
  if (file_) {
    file_->write(part);
    text_.erase(0, size);
    return;
  }
  const bool written = write_text(stream_, part);
  text_.erase(0, size);
  if (!written || std::fflush(stream_) != 0) fail("cannot write the output: " + errno_text());
}

void OutputBuffer::finish() {
  flush();
  if (file_) file_->commit();
}

}  // namespace unitrate::tool
