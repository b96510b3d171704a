#include "commands/check_report.h"

#include <cstdio>

#include "io/progress_line.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// A line that standard output cannot take ends the command: a report that
// went missing must not pass for a clean file.
void print_line(const std::string& file, const std::string& where, const std::string& message) {
  if (std::printf("%s: %s: %s\n", file.c_str(), where.c_str(), message.c_str()) < 0) {
    fail("cannot write the output: " + errno_text());
  }
}

}  // namespace

// FILE: WHERE: MESSAGE, on standard output.
void CheckReport::line(Severity severity, const std::string& where, const std::string& message) {
  if (severity < lowest_shown_) return;
  progress_.finish();
  print_line(file_, where, message);
}

void CheckReport::summary(const std::string& message) {
  progress_.finish();
  print_line(file_, "summary", message);
}

}  // namespace unitrate::tool
