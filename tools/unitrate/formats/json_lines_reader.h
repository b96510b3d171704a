#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/input_cell.h"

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

// Reads one line of JSON Lines (without its line feed): an object of
// members into `out`, or nothing but white space (false). Strings are
// decoded to bytes: escapes as JSON defines them, a surrogate pair to the
// UTF-8 of its code point, and a lone \udc80..\udcff to the single byte
// 0x80..0xff. Raw text must be well-formed UTF-8. Anything else (nested
// values other than {"hex":...}, true/false, other lone surrogates, bad
// syntax) fails at its place in `file`.
bool read_json_object_line(std::string_view line, long line_number, std::string_view file,
                           JsonObjectLine& out);

}  // namespace unitrate::tool
