/*
 * Raises the tool's errors as ToolError exceptions and words system errors.
 */
#include "tool_error.h"

#include <cerrno>
#include <system_error>

namespace unitrate::tool {

void fail(std::string message) { throw ToolError{std::move(message)}; }

void fail_at(std::string_view file, long line, long column, std::string_view message) {
  fail(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
       std::string(message));
}

// Call it before anything else can change errno.
std::string errno_text() { return std::generic_category().message(errno); }

}  // namespace unitrate::tool
