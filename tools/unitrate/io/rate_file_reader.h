#pragma once

#include <cstdint>
#include <string>

#include "ratefile/rate_file_input.h"

namespace unitrate::tool {

// Opens a rate file for dump and check and reads it as the library's
// loader does, through the same buffered input: the header, then whole
// records while 153 bytes remain, then at most a shorter fragment.
// Where record `index` (from 0) begins in a rate file.
std::int64_t record_offset(std::int64_t index);

class RateFileReader {
 public:
  // Fails if the file cannot be opened.
  explicit RateFileReader(const std::string& path);

  // The 8 header bytes, or nullptr if the file ends before them.
  const unsigned char* header();
  // The next whole record's 153 bytes, or nullptr at the end; each call
  // moves past the bytes that the previous one returned.
  const unsigned char* next_record();
  // How many bytes remain after the last whole record (read up to 152).
  std::size_t fragment_size();

  // The number of records returned so far; the record last returned is
  // number count - 1 (from 0), and begins at record_offset(count - 1).
  std::int64_t record_count() const { return count_; }

 private:
  RateFileInput input_;
  std::size_t pending_ = 0;  // bytes of the last returned block, not yet consumed
  std::int64_t count_ = 0;
};

}  // namespace unitrate::tool
