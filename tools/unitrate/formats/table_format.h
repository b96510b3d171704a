#pragma once

#include <string>

namespace unitrate::tool {

// The two text forms of a rate table: CSV with a header row, and JSON
// Lines with one object per record.
enum class TableFormat { csv, json };

// The format an input file is in when none is given: JSON Lines for a
// name ending in .jsonl, .ndjson or .json, CSV otherwise.
TableFormat format_of_file_name(const std::string& path);

// The format named "csv" or "json" (as the options spell them).
TableFormat table_format_named(const std::string& name);

}  // namespace unitrate::tool
