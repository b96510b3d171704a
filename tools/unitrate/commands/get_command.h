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
  bool quiet = false;  // only the outputs; a failed load on standard error
};

// `unitrate get`: loads UCE.DAT from the directory through the shared
// library's load_unit_rate_data and looks one record up through its
// get_unit_rate_data, printing each result with its meaning and every
// output written. Returns 0 when a record with results was found, 1 for
// a miss or a deletion, 2 when the load fails. With `explain`, then says
// why the lookup gives what it gives (see LookupExplainer).
int run_get(const GetOptions& options);

}  // namespace unitrate::tool
