#pragma once

#include <string>

#include "formats/table_format.h"
#include "records/record_filter.h"

namespace unitrate::tool {

struct DumpOptions {
  std::string input;
  TableFormat format = TableFormat::csv;
  std::string output = "-";    // "-" is standard output
  RecordFilterOptions filter;  // which records to write (all by default)
  bool no_comment = false;     // no line with the tag and unit system
  bool quiet = false;
};

// `unitrate dump`: writes the header and every record as the library
// reads them to standard output, in a form that `unitrate build` takes;
// with a filter, only the records that pass it. Returns 2, after writing
// every whole record, for what check calls an error: a file too short for
// its header, or a fragment after the last whole record.
int run_dump(const DumpOptions& options);

}  // namespace unitrate::tool
