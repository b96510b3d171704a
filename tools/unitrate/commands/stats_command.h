#pragma once

#include <string>

namespace unitrate::tool {

struct StatsOptions {
  std::string input;
  std::string output = "-";  // "-": standard output; else a file replaced whole
  bool json = false;
  bool html = false;   // one self-contained page of the same figures
  bool quiet = false;  // accepted by every command; stats shows no warnings or progress
};

// `unitrate stats`: what a rate file holds, counted: records, keys and
// records per key, categories and subcategories with their records,
// statuses, how full each text field is, and the file's size. Human text,
// one JSON object, or one HTML page. Returns 0 (2 for a file that cannot be read).
int run_stats(const StatsOptions& options);

}  // namespace unitrate::tool
