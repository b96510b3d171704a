#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/table_format.h"

namespace unitrate::tool {

struct QueryOptions {
  std::string rate_file;
  std::string tag;
  int metric = 1;
  int mode = 0;
  std::string queries = "-";   // the query table; "-" is standard input
  bool queries_named = false;  // whether the command line named the table
  // Lookups given on the command line instead of a table, each
  // CATEGORY,CODE,SUBCATEGORY and up to four selectors.
  std::vector<std::string> keys;
  std::optional<TableFormat> from;  // its format (default: by its name)
  char delimiter = ',';             // between a CSV table's fields
  TableFormat format = TableFormat::csv;
  std::string output = "-";  // where the answers go; "-" is standard output
  bool explain = false;
  bool quiet = false;  // no summary on standard error
};

// `unitrate query`: loads the rate file once with the library's loader
// (any name; "-" is standard input), then answers every row of a query
// table with its lookup, one output row each, the input's unknown columns
// passed through. A row with errors is reported on standard error
// (FILE:LINE:COLUMN) and marked in its place; the others go on. A summary
// ends on standard error unless quiet. Returns 0 when every row was
// answered, 1 when some had errors, 2 when the load failed or the table
// cannot be read.
int run_query(const QueryOptions& options);

}  // namespace unitrate::tool
