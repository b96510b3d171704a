#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/input_cell.h"

namespace unitrate::tool {

// Reads the tokens of one line of JSON Lines from left to right. Every
// failure is thrown, a ToolError at its place in `file` (line, and column
// in bytes from 1).
class JsonScanner {
 public:
  // `line` holds no line feed.
  JsonScanner(std::string_view line, long line_number, std::string_view file)
      : text_(line), line_(line_number), file_(file) {}

  bool at_end() const { return pos_ == text_.size(); }
  // The next byte, or NUL at the end of the line.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  long line() const { return line_; }
  long column() const { return static_cast<long>(pos_) + 1; }

  // Moves past spaces, tabs and carriage returns.
  void skip_space();
  // Moves past `c`, or fails with `message`.
  void expect(char c, std::string_view message);
  // Moves past `c` if it is next.
  bool accept(char c);
  [[noreturn]] void error(std::string_view message) const;

  // A string, at its opening quote, decoded to bytes: escapes as JSON
  // defines them, a surrogate pair to the UTF-8 of its code point, and a
  // lone \udc80..\udcff to the single byte 0x80..0xff. Raw text must be
  // well-formed UTF-8.
  std::string string();
  // A string, a number (as its text), null, or {"hex":"..."} (a text's
  // bytes in hex, as a string cell); nothing else.
  InputCell value();

 private:
  std::string number();
  std::string hex_text();
  unsigned hex4();
  void unicode_escape(std::string& out);

  std::string_view text_;
  long line_;
  std::string_view file_;
  std::size_t pos_ = 0;
};

}  // namespace unitrate::tool
