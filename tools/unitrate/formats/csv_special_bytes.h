#pragma once

#include <array>

namespace unitrate::tool {

// The bytes that mean something to CSV inside a row: the comma, the
// quote, the carriage return and the line feed. A field without them is
// written as it is, and an unquoted field is read up to one of them. A
// table, so that a scan costs one load and test a byte.
inline constexpr std::array<bool, 256> CSV_SPECIAL_BYTES = [] {
  std::array<bool, 256> special{};
  for (const char c : {',', '"', '\r', '\n'}) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

inline bool is_csv_special(char c) { return CSV_SPECIAL_BYTES[static_cast<unsigned char>(c)]; }

}  // namespace unitrate::tool
