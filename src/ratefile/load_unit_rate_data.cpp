// The exported load entry point: hands over to the loader and nothing else.
#include "unitrate.h"

#include "ratefile/load_rate_file.h"

extern "C" UNITRATE_API int load_unit_rate_data(const char* expected_tag, int metric, int mode,
                                                int scan_only) {
  return unitrate::load_rate_file(unitrate::rate_store(), expected_tag, metric, mode, scan_only);
}
