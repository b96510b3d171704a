#include "io/rate_file_reader.h"

#include "ratefile/rate_file_format.h"
#include "tool_error.h"

namespace unitrate::tool {

RateFileReader::RateFileReader(const std::string& path) : input_(path.c_str()) {
  if (!input_.is_open()) fail(path + ": cannot open: " + errno_text());
}

const unsigned char* RateFileReader::header() {
  if (input_.available(HEADER_SIZE) < HEADER_SIZE) return nullptr;
  pending_ = HEADER_SIZE;
  return input_.data();
}

const unsigned char* RateFileReader::next_record() {
  input_.consume(pending_);
  pending_ = 0;
  if (input_.available(RECORD_SIZE) < RECORD_SIZE) return nullptr;
  pending_ = RECORD_SIZE;
  ++count_;
  return input_.data();
}

std::size_t RateFileReader::fragment_size() {
  input_.consume(pending_);
  pending_ = 0;
  return input_.available(RECORD_SIZE);
}

std::int64_t record_offset(std::int64_t index) {
  return static_cast<std::int64_t>(HEADER_SIZE) + static_cast<std::int64_t>(RECORD_SIZE) * index;
}

}  // namespace unitrate::tool
