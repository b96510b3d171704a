#pragma once

#include <string>

#include "formats/table_format.h"
#include "records/record_filter.h"

namespace unitrate::tool {

struct DumpOptions {
  std::string input;
  TableFormat format = TableFormat::csv;
  RecordFilterOptions filter;  // which records to write (all by default)
};

// `unitrate dump`: writes the header and every record as the library
// reads them to standard output, in a form that `unitrate build` takes;
// with a filter, only the records that pass it.
int run_dump(const DumpOptions& options);

}  // namespace unitrate::tool
