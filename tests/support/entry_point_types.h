#pragma once

#include "unitrate.h"

namespace unitrate::testing {

// The two exported entry points as a host holds them when it looks them
// up by name; taken from the public declarations, calling convention
// included.
using LoadFunction = decltype(&load_unit_rate_data);
using LookupFunction = decltype(&get_unit_rate_data);

}  // namespace unitrate::testing
