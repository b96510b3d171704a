#pragma once

#include <array>

namespace unitrate::tool {

// The bytes that mean something to CSV inside a row: the comma, the
// quote, the carriage return and the line feed. A field without them is
// written as it is, and an unquoted field is read up to one of them. A
// table, so that a scan costs one load and test a byte.
inline constexpr std::array<bool, 256> CSV_SYNTAX_BYTES = [] {
  std::array<bool, 256> syntax{};
  for (const char c : {',', '"', '\r', '\n'}) syntax[static_cast<unsigned char>(c)] = true;
  return syntax;
}();

inline bool is_csv_syntax(char c) { return CSV_SYNTAX_BYTES[static_cast<unsigned char>(c)]; }

}  // namespace unitrate::tool
