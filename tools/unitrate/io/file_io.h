#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

class InputFile;

// The rest of an input's content.
std::string read_rest(InputFile& input);

// Writes `bytes` to a new temporary file in the directory of `path`, then
// renames it over `path`, so that readers see either the old file or the
// whole new one and a failure leaves the old one untouched (the temporary
// file is removed). A new file gets the permissions the umask allows; a
// replaced one keeps its own.
void replace_file(const std::string& path, std::string_view bytes);

}  // namespace unitrate::tool
