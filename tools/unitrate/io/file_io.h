#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// The whole content of `path`; fails with a message naming it.
std::string read_whole_file(const std::string& path);

// Writes `bytes` to a new temporary file in the directory of `path`, then
// renames it over `path`, so that readers see either the old file or the
// whole new one and a failure leaves the old one untouched (the temporary
// file is removed). A new file gets the permissions the umask allows; a
// replaced one keeps its own.
void replace_file(const std::string& path, std::string_view bytes);

}  // namespace unitrate::tool
