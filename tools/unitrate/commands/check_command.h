#pragma once

#include <optional>
#include <string>

#include "commands/check_report.h"

namespace unitrate::tool {

struct CheckOptions {
  std::string input;
  std::optional<std::string> tag;      // the tag a load would expect
  std::optional<int> metric;           // the metric argument a load would pass
  Severity severity = Severity::note;  // the lowest kind shown
  bool quiet = false;                  // errors only, and no summary
  bool json = false;                   // JSON Lines: an object a finding, then the summary
};

// `unitrate check`: reports, on standard output, as text or JSON Lines,
// what the library will make of a rate file ("-": standard input), showing the findings of
// `severity` and above and counting the others in the summary. Returns 0 for a clean file, 1 when
// there are warnings only, 2 when there are errors.
int run_check(const CheckOptions& options);

}  // namespace unitrate::tool
