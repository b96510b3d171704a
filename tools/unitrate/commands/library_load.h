#pragma once

#include <string>

namespace unitrate::tool {

// Loads the rate file at `path` through the shared library's
// load_unit_rate_data, as a host would, and returns its result. The
// library reads "UCE.DAT" from the current directory only, so the tool
// changes to the file's directory for the call (or, for a file of another
// name, to a temporary directory holding a link named UCE.DAT to it) and
// back again afterwards. Fails with a message if the file cannot be
// opened for reading, before any load.
int load_through_library(const std::string& path, const std::string& tag, int metric, int mode);

}  // namespace unitrate::tool
