// The exported load entry point: hands the store and the rate file's name
// over to the loader and does nothing else.
#include "unitrate.h"

#include "ratefile/load_rate_file.h"

extern "C" UNITRATE_API int UNITRATE_CALL load_unit_rate_data(const char* expected_tag, int metric,
                                                              int mode, int scan_only) {
  return unitrate::load_rate_file(unitrate::rate_store(), UNITRATE_FILE_NAME, expected_tag, metric,
                                  mode, scan_only);
}
