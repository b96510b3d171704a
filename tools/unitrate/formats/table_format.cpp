/*
 * Chooses between the two table formats by exact, case-sensitive comparison, with CSV as the
 * answer for whatever does not match.
 */
#include "formats/table_format.h"

#include <filesystem>

namespace unitrate::tool {

TableFormat format_of_file_name(const std::string& path) {
  // Only the last extension counts: "a.json.gz" and "a.JSON" both give CSV.
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension == ".jsonl" || extension == ".ndjson" || extension == ".json" ? TableFormat::json
                                                                                 : TableFormat::csv;
}

TableFormat table_format_named(const std::string& name) {
  return name == "json" ? TableFormat::json : TableFormat::csv;
}

}  // namespace unitrate::tool
