#pragma once

#include <string>
#include <vector>

#include "formats/table_format.h"
#include "ratefile/rate_file_writer.h"

namespace unitrate::tool::testing {

// Reads `data` as the file "t.csv" through the streaming CSV reader: each
// row as "LINE: field@line:column|field@line:column|...", or
// "LINE: error line:column message" for a row that breaks the rules.
std::vector<std::string> streamed_csv_rows(const std::string& data);

// What the rate table reader makes of `data` as the file "t.csv" or
// "t.jsonl": the whole records, and each error as it would be reported,
// without "unitrate: " (the file named t.csv or t.jsonl).
struct TableReading {
  std::vector<RateFileRecord> records;
  std::vector<std::string> errors;
};
TableReading read_table(const std::string& data, TableFormat format);

}  // namespace unitrate::tool::testing
