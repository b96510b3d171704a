#pragma once

#include <set>

namespace unitrate::testing {

// The file descriptors open in this process now.
std::set<int> open_descriptors();

}  // namespace unitrate::testing
