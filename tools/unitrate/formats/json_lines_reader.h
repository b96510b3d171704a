#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/input_cell.h"
#include "io/input_file.h"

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

// The lines of a JSON Lines input, one at a time, each byte scanned once
// however many reads a line takes. A line over ROW_BYTES_MOST bytes
// (row_limits.h) is passed over, consumed as it is read, and given as
// too long.
class JsonLineReader {
 public:
  explicit JsonLineReader(InputFile& input) : input_(input) {}

  // The next line, without its line feed (and, on the first line, a byte
  // order mark), valid until the next call; empty when it is too long.
  // False at the end of the input.
  bool next(std::string_view& text);
  // The line given last, counted from 1.
  long line() const { return line_; }
  bool too_long() const { return too_long_; }

 private:
  InputFile& input_;
  long line_ = 0;
  std::size_t given_ = 0;  // the bytes of the line given last, consumed at the next call
  bool too_long_ = false;
};

}  // namespace unitrate::tool
