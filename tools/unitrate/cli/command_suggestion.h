#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitrate::tool {

// The command a mistyped `name` most likely meant: the one within a small
// edit distance (a letter left out, added, changed, or two swapped), or
// the only one that begins with `name`; none when nothing is close.
std::optional<std::string> suggest_command(std::string_view name,
                                           const std::vector<std::string>& commands);

// The error for an unknown command, with the suggestion if there is one:
// 'bulid' is not a unitrate command; did you mean 'build'?
std::string unknown_command_message(std::string_view name,
                                    const std::vector<std::string>& commands);

}  // namespace unitrate::tool
