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
// UNITRATE_LOAD_NO_RECORDS. This is the load of the exported entry point:
// where LOAD_REPORTS_OUT_OF_MEMORY holds it is load_reporting_out_of_memory.
int load_rate_file(RateStore& store, const char* path, const char* expected_tag, int metric,
                   int mode, int scan_only);

// Whether the entry point's load turns running out of memory into
// UNITRATE_LOAD_OUT_OF_MEMORY. On Windows it does: a C++ exception leaving
// the DLL cannot reach a Windows host as one it can catch (with a static
// runtime it ends the process, or it arrives as a bare SEH code), so it
// would take the host down. Elsewhere std::bad_alloc leaves the call.
#if defined(_WIN32)
inline constexpr bool LOAD_REPORTS_OUT_OF_MEMORY = true;
#else
inline constexpr bool LOAD_REPORTS_OUT_OF_MEMORY = false;
#endif

// The load of the file at `path`, with std::bad_alloc turned into
// UNITRATE_LOAD_OUT_OF_MEMORY. What the failure leaves is what the
// exception leaves: the records filed before it stay, in order; the file
// is closed (the input is gone before the result is returned).
int load_reporting_out_of_memory(RateStore& store, const char* path, const char* expected_tag,
                                 int metric, int mode, int scan_only);

}  // namespace unitrate
