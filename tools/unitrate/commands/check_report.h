#pragma once

#include <cstdint>
#include <string>

namespace unitrate::tool {

class ProgressLine;

// The kinds of findings, from the least to the most serious.
enum class Severity { note, warning, error };

// Where a finding is: a part of the file ("header", "records", "load"),
// a record (its number and first byte), or a byte (a fragment's first).
struct FindingPlace {
  const char* part;
  std::int64_t record = -1;  // -1: none
  std::int64_t byte = -1;    // -1: none

  static FindingPlace of_record(std::int64_t index);
  static FindingPlace of_byte(std::int64_t offset) { return {"byte", -1, offset}; }
};

// Counts what it finds and prints the findings of the severity asked for
// and above, one a line on standard output; the others are only counted.
// A line is FILE: PLACE: MESSAGE, or in JSON one object (JSON Lines). The
// progress line, if shown, is erased before each line. A line that
// standard output does not take fails the command.
class CheckReport {
 public:
  CheckReport(const std::string& file, Severity lowest_shown, bool json, ProgressLine& progress)
      : file_(file), lowest_shown_(lowest_shown), json_(json), progress_(progress) {}

  void error(const FindingPlace& where, const std::string& message) {
    ++errors_;
    line(Severity::error, where, message);
  }
  void warning(const FindingPlace& where, const std::string& message) {
    ++warnings_;
    line(Severity::warning, where, message);
  }
  void note(const FindingPlace& where, const std::string& message) {
    ++notes_;
    line(Severity::note, where, message);
  }
  // A summary line is no finding: shown whatever the severity (text only).
  void summary(const std::string& message);
  // Writes one line as it is, a JSON object with its line feed.
  void json_line(const std::string& object);

  bool json() const { return json_; }
  const std::string& file() const { return file_; }
  int exit_status() const { return errors_ > 0 ? 2 : warnings_ > 0 ? 1 : 0; }
  long long errors() const { return errors_; }
  long long warnings() const { return warnings_; }
  long long notes() const { return notes_; }
  // How many findings of each kind were counted but not shown.
  long long hidden_warnings() const { return lowest_shown_ > Severity::warning ? warnings_ : 0; }
  long long hidden_notes() const { return lowest_shown_ > Severity::note ? notes_ : 0; }

 private:
  void line(Severity severity, const FindingPlace& where, const std::string& message);
  const std::string& file_;
  Severity lowest_shown_;
  bool json_;
  ProgressLine& progress_;
  long long errors_ = 0;
  long long warnings_ = 0;
  long long notes_ = 0;
};

}  // namespace unitrate::tool
