/*
 * Prints the report's lines to standard output, clearing the progress line first; a finding below
 * the chosen severity returns early and leaves the progress line alone.
 */
#include "commands/check_report.h"

#include <cstdio>

#include "io/progress_line.h"

namespace unitrate::tool {

// FILE: WHERE: MESSAGE, on standard output.
void CheckReport::line(Severity severity, const std::string& where, const std::string& message) {
  if (severity < lowest_shown_) return;
  progress_.finish();
  std::printf("%s: %s: %s\n", file_.c_str(), where.c_str(), message.c_str());
}

void CheckReport::summary(const std::string& message) {
  progress_.finish();
  std::printf("%s: summary: %s\n", file_.c_str(), message.c_str());
}

}  // namespace unitrate::tool
