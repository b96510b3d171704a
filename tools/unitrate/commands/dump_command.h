#pragma once

#include <string>

#include "formats/table_format.h"

namespace unitrate::tool {

struct DumpOptions {
  std::string input;
  TableFormat format = TableFormat::csv;
};

// `unitrate dump`: writes the header and every record as the library
// reads them to standard output, in a form that `unitrate build` takes.
int run_dump(const DumpOptions& options);

}  // namespace unitrate::tool
