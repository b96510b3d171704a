#include "tool_error.h"

#include <cerrno>
#include <cstring>

namespace unitrate::tool {

void fail(std::string message) { throw ToolError{std::move(message)}; }

void fail_at(std::string_view file, long line, long column, std::string_view message) {
  fail(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
       std::string(message));
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace unitrate::tool
