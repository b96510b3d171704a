#pragma once

#include <optional>
#include <string>

#include "formats/table_format.h"

namespace unitrate::tool {

struct QueryOptions {
  std::string rate_file;
  std::string tag;
  int metric = 1;
  int mode = 0;
  std::string queries = "-";        // the query table; "-" is standard input
  std::optional<TableFormat> from;  // its format (default: by its name)
  TableFormat format = TableFormat::csv;
  std::string output = "-";  // where the answers go; "-" is standard output
  bool explain = false;
  bool quiet = false;  // accepted by every command; query shows no warnings or progress
};

// `unitrate query`: loads the rate file once through the shared library's
// load_unit_rate_data, then answers every row of a query table through
// its get_unit_rate_data, one output row each on standard output. A row
// with errors is reported on standard error (FILE:LINE:COLUMN) and left
// out; the others go on. Returns 0 when every row was answered, 1 when
// some had errors, 2 when the load failed or the table cannot be read.
int run_query(const QueryOptions& options);

}  // namespace unitrate::tool
