#pragma once

#include <string>

namespace unitrate::tool {

// Counts what it reports and prints it, one finding a line.
class CheckReport {
 public:
  explicit CheckReport(const std::string& file) : file_(file) {}

  void error(const std::string& where, const std::string& message) {
    ++errors_;
    line(where, "error: " + message);
  }
  void warning(const std::string& where, const std::string& message) {
    ++warnings_;
    line(where, "warning: " + message);
  }
  void note(const std::string& where, const std::string& message) { line(where, message); }

  int exit_status() const { return errors_ > 0 ? 2 : warnings_ > 0 ? 1 : 0; }
  long long errors() const { return errors_; }
  long long warnings() const { return warnings_; }

 private:
  void line(const std::string& where, const std::string& message);
  const std::string& file_;
  long long errors_ = 0;
  long long warnings_ = 0;
};

}  // namespace unitrate::tool
