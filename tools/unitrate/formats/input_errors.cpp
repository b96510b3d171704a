/*
 * Finishes the progress line before printing each message and counts errors but not warnings; the
 * error that reaches the limit is itself printed before fail() gives up the input.
 */
#include "formats/input_errors.h"

#include "io/console_text.h"
#include "io/progress_line.h"

namespace unitrate::tool {

void InputErrors::add(const Status& error) {
  progress_.finish();
  print_message(error.text(), out_);
  if (++count_ >= max_errors_) {
    fail(Status::in_file(file_, "stopping after " + std::to_string(count_) +
                                    " errors (--max-errors " + std::to_string(max_errors_) + ")"));
  }
}

void InputErrors::warn(const std::string& message) {
  progress_.finish();
  print_message(message, out_);
}

}  // namespace unitrate::tool
