#include "tool_error.h"

#include <cerrno>
#include <system_error>

namespace unitrate::tool {

std::string Status::text() const {
  if (file_.empty()) return message_;
  if (line_ == 0) return file_ + ": " + message_;
  return file_ + ":" + std::to_string(line_) + ":" + std::to_string(column_) + ": " + message_;
}

void fail(Status status) { throw ToolError{std::move(status)}; }

void fail(std::string message) { fail(Status::error(std::move(message))); }

void fail_at(std::string_view file, long line, long column, std::string_view message) {
  fail(Status::at(file, line, column, std::string(message)));
}

std::string errno_text() { return std::generic_category().message(errno); }

}  // namespace unitrate::tool
