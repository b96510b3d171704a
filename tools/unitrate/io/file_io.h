#pragma once

#include <string>

namespace unitrate::tool {

class InputFile;

// The rest of an input's content.
std::string read_rest(InputFile& input);

}  // namespace unitrate::tool
