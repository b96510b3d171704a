/*
 * Turns raw bytes into a quoted, printable form in one pass from left to right. Each step takes
 * either one byte or one whole UTF-8 sequence, which is decoded only to decide whether it must be
 * written as an escape.
 */
#include "explain/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "formats/utf8.h"

namespace unitrate::tool {

namespace {

// Expects a well-formed sequence of 2 to 4 bytes; any size other than 2 or 3 is read as 4. For C2
// A0 the result is (0x02 << 6) | 0x20 = 0xA0.
std::uint32_t code_point(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 2:
      return ((byte(0) & 0x1FU) << 6) | (byte(1) & 0x3FU);
    case 3:
      return ((byte(0) & 0x0FU) << 12) | ((byte(1) & 0x3FU) << 6) | (byte(2) & 0x3FU);
    default:
      return ((byte(0) & 0x07U) << 18) | ((byte(1) & 0x3FU) << 12) | ((byte(2) & 0x3FU) << 6) |
             (byte(3) & 0x3FU);
  }
}

bool prints_as_blank(std::uint32_t cp) {
  return cp == 0xA0 || cp == 0xAD || (cp >= 0x80 && cp < 0xA0) || (cp >= 0x2000 && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x2064) || cp == 0x3000 ||
         cp == 0xFEFF;
}

}  // namespace

std::string visible_text(std::string_view bytes) {
  std::string out = "\"";
  char escape[16];
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      if (byte == '"' || byte == '\\') out += '\\';
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (byte == '\t' || byte == '\n' || byte == '\r') {
      out += byte == '\t' ? "\\t" : byte == '\n' ? "\\n" : "\\r";
      ++i;
      continue;
    }
    // Control bytes and DEL get length 0 here, which sends them to the \x form: code_point has no
    // case for a single byte.
    const std::size_t length = byte < 0x80 ? 0 : utf8_sequence_length(bytes.substr(i));
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
      ++i;
      continue;
    }
    const std::uint32_t cp = code_point(bytes.substr(i, length));
    if (prints_as_blank(cp)) {
      std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(cp));
      out += escape;
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace unitrate::tool
