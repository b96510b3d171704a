#pragma once

#include "store/rate_store.h"

namespace unitrate {

// The file every load reads, relative to the current directory.
inline constexpr const char* RATE_FILE_NAME = "UCE.DAT";

// Checks the header of "UCE.DAT" against `expected_tag` and `metric`,
// then adds its records to `store` (in a scan-only load, only their
// categories) and applies the category check that `mode` selects.
// Returns one of the UNITRATE_LOAD_* results of the public header.
int load_rate_file(RateStore& store, const char* expected_tag, int metric, int mode, int scan_only);

}  // namespace unitrate
