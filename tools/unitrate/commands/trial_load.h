#pragma once

#include <string>
#include <string_view>

#include "store/rate_store.h"

namespace unitrate::tool {

// Runs the library's own loader, load_rate_file, on a scratch store that
// the caller keeps, so that a command reports what a host's load would
// give rather than working the loader's rules out again.

// The result of loading the file at `path` into `scratch` with these
// arguments (no scan-only load).
int trial_load(RateStore& scratch, const std::string& path, std::string_view expected_tag,
               int metric, int mode);

// The result of loading only these 8 header bytes into `scratch`: the
// header checks and then, since no record follows, the category check of
// `mode` on what `scratch` already holds.
int trial_load_header(RateStore& scratch, const unsigned char* header,
                      std::string_view expected_tag, int metric, int mode);

}  // namespace unitrate::tool
