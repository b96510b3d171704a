/*
 * Hands out the header and then the records as pointers into the input's buffer, consuming each
 * block only on the following call, so its bytes stay in place while the caller uses them.
 * header() has to be called first, since next_record() reads from wherever the input stands.
 */
#include "io/rate_file_reader.h"

#include "ratefile/rate_file_format.h"

namespace unitrate::tool {

RateFileReader::RateFileReader(const std::string& path, const std::string& name)
    : input_(path, name) {}

const unsigned char* RateFileReader::bytes() const {
  return reinterpret_cast<const unsigned char*>(input_.data());
}

const unsigned char* RateFileReader::header() {
  if (input_.available(HEADER_SIZE) < HEADER_SIZE) return nullptr;
  pending_ = HEADER_SIZE;
  return bytes();
}

const unsigned char* RateFileReader::next_record() {
  input_.consume(pending_);
  pending_ = 0;
  // A short remainder is not consumed, so fragment_size() can still count it.
  if (input_.available(RECORD_SIZE) < RECORD_SIZE) return nullptr;
  pending_ = RECORD_SIZE;
  ++count_;
  return bytes();
}

std::size_t RateFileReader::fragment_size() {
  input_.consume(pending_);
  pending_ = 0;
  return input_.available(RECORD_SIZE);
}

std::int64_t record_offset(std::int64_t index) {
  // With an 8-byte header and 153-byte records, record 2 begins at 8 + 306 = 314.
  return static_cast<std::int64_t>(HEADER_SIZE) + static_cast<std::int64_t>(RECORD_SIZE) * index;
}

std::string short_header_message() {
  return "the file ends before its 8-byte header: a load returns ";
}

std::string fragment_message(std::size_t fragment) {
  return std::to_string(fragment) +
         " bytes after the last whole record are not a record (the file is cut or not whole "
         "records); a load ignores them";
}

}  // namespace unitrate::tool
