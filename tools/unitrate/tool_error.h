#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// What ends a command with an error: one line for standard error, without
// the "unitrate: " that main puts in front. Input errors name the place as
// FILE:LINE:COLUMN, lines and columns counted from 1, columns in bytes.
struct ToolError {
  std::string message;
};

[[noreturn]] void fail(std::string message);
[[noreturn]] void fail_at(std::string_view file, long line, long column, std::string_view message);

// The text of errno, for messages about files.
std::string errno_text();

}  // namespace unitrate::tool
