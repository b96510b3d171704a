#pragma once

#include "ratefile/rate_file_input.h"
#include "store/rate_store.h"

namespace unitrate {

// Checks the header of the rate file that `input` holds against
// `expected_tag` and `metric`, then adds its records to `store` (in a
// scan-only load, only their categories) and applies the category check
// that `mode` selects. An input that is not open holds no file. Returns
// one of the UNITRATE_LOAD_* results of the public header.
int load_rate_file(RateStore& store, RateFileInput& input, const char* expected_tag, int metric,
                   int mode, int scan_only);

// The same for the file at `path`, opened read-only and closed again
// before the load returns; a file that cannot be opened gives
// UNITRATE_LOAD_NO_RECORDS.
int load_rate_file(RateStore& store, const char* path, const char* expected_tag, int metric,
                   int mode, int scan_only);

}  // namespace unitrate
