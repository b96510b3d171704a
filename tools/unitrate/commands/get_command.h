#pragma once

#include <string>

namespace unitrate::tool {

struct GetOptions {
  std::string directory = ".";
  std::string tag;
  int metric = 1;
  int mode = 0;
  int category = 0;
  int code = 0;
  int subcategory = 0;
  std::string selectors[4];
  bool explain = false;
  bool json = false;   // one JSON object, as query --format json writes a row
  bool quiet = false;  // only the outputs; a failed load on standard error
};

// `unitrate get`: loads UCE.DAT from the directory with the library's
// loader and looks one record up with its lookup, as a host's
// load_unit_rate_data and get_unit_rate_data would, printing each call
// with its result and meaning and every output written. Returns 0 when a
// record with results was found, 1 for a miss or a deletion; a failed load
// fails with its result and why (exit status 2). With `explain`, then says
// why the lookup gives what it gives (see LookupExplainer). With `json`,
// prints the lookup as query --format json prints a row instead.
int run_get(const GetOptions& options);

}  // namespace unitrate::tool
