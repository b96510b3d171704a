#pragma once

#include <string>
#include <string_view>

namespace unitrate::tool {

// What a result of load_unit_rate_data means, in words.
std::string_view load_result_meaning(int result);

// What a result of get_unit_rate_data means, in words: for a positive one,
// the outputs that it says were written.
std::string lookup_result_meaning(int result);

}  // namespace unitrate::tool
