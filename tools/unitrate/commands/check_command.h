#pragma once

#include <optional>
#include <string>

namespace unitrate::tool {

struct CheckOptions {
  std::string input;
  std::optional<std::string> tag;  // the tag a load would expect
  std::optional<int> metric;       // the metric argument a load would pass
};

// `unitrate check`: reports, on standard output, what the library will
// make of a rate file. Returns 0 for a clean file, 1 when there are
// warnings only, 2 when there are errors.
int run_check(const CheckOptions& options);

}  // namespace unitrate::tool
