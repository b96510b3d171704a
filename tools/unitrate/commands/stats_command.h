#pragma once

#include <string>

namespace unitrate::tool {

struct StatsOptions {
  std::string input;
  bool json = false;
  bool quiet = false;  // accepted by every command; stats shows no warnings or progress
};

// `unitrate stats`: what a rate file holds, counted: records, keys and
// records per key, categories and subcategories with their records,
// statuses, how full each text field is, and the file's size. Human text,
// or one JSON object. Returns 0 (2 for a file that cannot be read).
int run_stats(const StatsOptions& options);

}  // namespace unitrate::tool
