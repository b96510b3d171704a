#pragma once

#include <cstdio>
#include <string>

#include "tool_error.h"

namespace unitrate::tool {

class ProgressLine;

// The errors of one input, reported as they are found, one line each on
// standard error ("unitrate: FILE:LINE:COLUMN: message"), so that a whole
// table is checked in one pass. After `max_errors` of them the input is
// given up: add() then fails with "FILE: stopping after N errors".
// `out` is where the lines go: standard error, or a test's file.
class InputErrors {
 public:
  InputErrors(std::string file, long max_errors, ProgressLine& progress, std::FILE* out = stderr)
      : file_(std::move(file)), max_errors_(max_errors), progress_(progress), out_(out) {}

  void add(const Status& error);
  // A warning, a line of its own that is not counted as an error.
  void warn(const std::string& message);
  long count() const { return count_; }

 private:
  std::string file_;
  long max_errors_;
  ProgressLine& progress_;
  std::FILE* out_;
  long count_ = 0;
};

}  // namespace unitrate::tool
