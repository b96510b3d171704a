#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ratefile/rate_file_format.h"

namespace unitrate {

// The on-disk header and record as the writer takes them. Each text is
// written byte for byte at the start of its field and the rest of the
// field is filled with NULs; a text as long as its field gets no NUL. A
// text may hold any bytes, NULs and blanks included, which lets tests
// build every field the reader must handle.
struct RateFileHeader {
  std::string dataset_tag;
  std::string unit_system;
};

struct RateFileRecord {
  std::int32_t category = 0;
  std::string label1;
  std::int32_t subcategory = 0;
  std::int32_t code = 0;
  std::string selector1;
  std::string label2;
  std::string selector2;
  std::string selector3;
  std::string selector4;
  std::string result_text;
  std::string result_code;
  float value1 = ABSENT_VALUE;
  float value2 = ABSENT_VALUE;
};

// Writes the 8 header bytes / the 153 record bytes to `out`. Throws
// std::length_error if a text is longer than its field.
void encode_header(const RateFileHeader& header, unsigned char* out);
void encode_record(const RateFileRecord& record, unsigned char* out);

// The bytes of a whole file.
std::string encode_rate_file(const RateFileHeader& header, std::span<const RateFileRecord> records);

// Writes `bytes` to `path`, replacing what was there. Returns false, with
// errno set, if the file could not be written completely.
bool write_file(const std::string& path, std::string_view bytes);

}  // namespace unitrate
