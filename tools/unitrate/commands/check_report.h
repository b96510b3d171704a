#pragma once

#include <string>

namespace unitrate::tool {

class ProgressLine;

// The kinds of findings, from the least to the most serious.
enum class Severity { note, warning, error };

// Counts what it finds and prints the findings of the severity asked for
// and above, one a line on standard output; the others are only counted.
// The progress line, if shown, is erased before each line. A line that
// standard output does not take fails the command.
class CheckReport {
 public:
  CheckReport(const std::string& file, Severity lowest_shown, ProgressLine& progress)
      : file_(file), lowest_shown_(lowest_shown), progress_(progress) {}

  void error(const std::string& where, const std::string& message) {
    ++errors_;
    line(Severity::error, where, "error: " + message);
  }
  void warning(const std::string& where, const std::string& message) {
    ++warnings_;
    line(Severity::warning, where, "warning: " + message);
  }
  void note(const std::string& where, const std::string& message) {
    ++notes_;
    line(Severity::note, where, message);
  }
  // A summary line is no finding: shown whatever the severity.
  void summary(const std::string& message);

  int exit_status() const { return errors_ > 0 ? 2 : warnings_ > 0 ? 1 : 0; }
  long long errors() const { return errors_; }
  long long warnings() const { return warnings_; }
  // How many findings of each kind were counted but not shown.
  long long hidden_warnings() const { return lowest_shown_ > Severity::warning ? warnings_ : 0; }
  long long hidden_notes() const { return lowest_shown_ > Severity::note ? notes_ : 0; }

 private:
  void line(Severity severity, const std::string& where, const std::string& message);
  const std::string& file_;
  Severity lowest_shown_;
  ProgressLine& progress_;
  long long errors_ = 0;
  long long warnings_ = 0;
  long long notes_ = 0;
};

}  // namespace unitrate::tool
