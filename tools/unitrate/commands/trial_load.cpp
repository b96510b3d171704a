/*
 * Wraps a path or a bare header in a RateFileInput, runs load_rate_file on it and passes the
 * result back unchanged.
 */
#include "commands/trial_load.h"

#include <span>

#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/rate_file_input.h"

namespace unitrate::tool {

int trial_load(RateStore& scratch, const std::string& path, std::string_view expected_tag,
               int metric, int mode) {
  RateFileInput input(path.c_str());
  return load_rate_file(scratch, input, std::string(expected_tag).c_str(), metric, mode, 0);
}

int trial_load_header(RateStore& scratch, const unsigned char* header,
                      std::string_view expected_tag, int metric, int mode) {
  // The span's length comes from the constant, so header must point at HEADER_SIZE readable bytes.
  RateFileInput input(std::span<const unsigned char>(header, HEADER_SIZE));
  return load_rate_file(scratch, input, std::string(expected_tag).c_str(), metric, mode, 0);
}

}  // namespace unitrate::tool
