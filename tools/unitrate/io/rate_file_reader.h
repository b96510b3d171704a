#pragma once

#include <cstdint>
#include <string>

#include "io/input_file.h"

namespace unitrate::tool {

// Where record `index` (from 0) begins in a rate file.
std::int64_t record_offset(std::int64_t index);

// Reads a rate file for dump and check as the library's loader does: the
// header, then whole records while 153 bytes remain, then at most a
// shorter fragment. "-" is standard input. Memory stays bounded by one
// block of input.
class RateFileReader {
 public:
  // Fails if the file cannot be opened or is a directory. `name` is what
  // messages call it, when not its path.
  explicit RateFileReader(const std::string& path, const std::string& name = "");

  // The name for messages: the path, or <stdin>.
  const std::string& name() const { return input_.name(); }
  InputFile& input() { return input_; }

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
  const unsigned char* bytes() const;

  InputFile input_;
  std::size_t pending_ = 0;  // bytes of the last returned block, not yet consumed
  std::int64_t count_ = 0;
};

// What dump and check both call an error in a rate file: a file too short
// for its header (the message ends before the load's result, which the
// caller appends), and a fragment after the last whole record (its place
// is "byte N", N = record_offset(record_count())).
std::string short_header_message();
std::string fragment_message(std::size_t fragment);

}  // namespace unitrate::tool
