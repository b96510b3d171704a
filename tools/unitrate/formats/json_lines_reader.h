#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/input_cell.h"
#include "ratefile/rate_file_writer.h"

namespace unitrate::tool {

struct JsonMember {
  std::string key;
  long key_column = 0;
  InputCell value;
};

// One line of JSON Lines: a flat object whose values are strings, numbers
// or null.
struct JsonObjectLine {
  long line = 0;
  std::vector<JsonMember> members;
};

// Reads one line (without its line feed): an object of members into
// `out`, or nothing but white space (false). Fails as read_json_lines does.
bool read_json_object_line(std::string_view line, long line_number, std::string_view file,
                           JsonObjectLine& out);

// Reads one object per non-empty line. Strings are decoded to bytes:
// escapes as JSON defines them, a surrogate pair to the UTF-8 of its code
// point, and a lone \udc80..\udcff to the single byte 0x80..0xff (the
// escape that dump writes for bytes that are not UTF-8). Raw text must be
// well-formed UTF-8. Anything else (nested values, true/false, other lone
// surrogates, bad syntax) is an error at its place in `file`.
std::vector<JsonObjectLine> read_json_lines(std::string_view data, std::string_view file);

// The records of a JSON Lines table: one object per line whose keys name
// columns of RECORD_COLUMNS (and "status", which is ignored). A first
// line with dataset_tag and unit_system is the header that dump writes
// and is checked for form only. Fails at the first problem.
std::vector<RateFileRecord> records_from_json_lines(std::string_view data, std::string_view file);

}  // namespace unitrate::tool
