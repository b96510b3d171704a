#include "commands/check_report.h"

#include <cstdio>

namespace unitrate::tool {

// FILE: WHERE: MESSAGE, on standard output.
void CheckReport::line(const std::string& where, const std::string& message) {
  std::printf("%s: %s: %s\n", file_.c_str(), where.c_str(), message.c_str());
}

}  // namespace unitrate::tool
