#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ratefile/rate_file_writer.h"

namespace unitrate::tool {

// The rate file's header as the first line of JSON Lines:
// {"dataset_tag":...,"unit_system":...}.
void append_json_lines_header(std::string& out, std::string_view tag, std::string_view unit);

// One record as one object line with the keys of RECORD_COLUMNS and
// status. An absent value is null; the words for reals ("inf", "nan",
// "nan:0x...") are strings, since JSON has no number for them.
void append_json_lines_record(std::string& out, const RateFileRecord& record, std::int32_t status);

}  // namespace unitrate::tool
