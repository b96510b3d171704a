#include "formats/input_errors.h"

#include <cstdio>

#include "io/progress_line.h"

namespace unitrate::tool {

void InputErrors::add(const Status& error) {
  progress_.finish();
  std::fprintf(out_, "unitrate: %s\n", error.text().c_str());
  if (++count_ >= max_errors_) {
    fail(Status::in_file(file_, "stopping after " + std::to_string(count_) +
                                    " errors (--max-errors " + std::to_string(max_errors_) + ")"));
  }
}

void InputErrors::warn(const std::string& message) {
  progress_.finish();
  std::fprintf(out_, "unitrate: %s\n", message.c_str());
}

}  // namespace unitrate::tool
