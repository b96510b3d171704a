#pragma once

#include <string>
#include <vector>

#include "ratefile/rate_file_writer.h"

namespace unitrate::fuzz {

// Rate files made by the library's writer that between them hold every
// kind of field and record the loader and the lookup must handle: each
// status, deletions, NaNs, texts that fill their field without a NUL,
// blanks and NULs around texts, keys shared by several records or by
// different triples, a key with more records than the table keeps of one,
// negative and out-of-range numbers.
std::vector<RateFileRecord> sample_records();

struct SampleFile {
  std::string name;
  std::string bytes;
  std::string expected_tag;  // the tag a caller would pass for this file
  bool metric;
};

std::vector<SampleFile> sample_files();

}  // namespace unitrate::fuzz
