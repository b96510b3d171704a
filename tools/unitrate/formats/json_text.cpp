/*
 * Writes byte strings as JSON in two forms that JsonScanner turns back into the same bytes.
 * append_json_string escapes each stray byte in place, whereas append_json_text checks the whole
 * text first and changes to hex digits if any byte is malformed. json_quoted and json_text wrap
 * the two for callers that want a new string.
 */
#include "formats/json_text.h"

#include "formats/utf8.h"

namespace unitrate::tool {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned code) {
  out += "\\u";
  out.push_back(HEX_DIGITS[(code >> 12) & 0xF]);
  out.push_back(HEX_DIGITS[(code >> 8) & 0xF]);
  out.push_back(HEX_DIGITS[(code >> 4) & 0xF]);
  out.push_back(HEX_DIGITS[code & 0xF]);
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      default:
        break;
    }
    if (byte < 0x20) {
      append_u_escape(out, byte);
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_length(bytes.substr(i));
    if (length == 0) {
      append_u_escape(out, 0xDC00U + byte);
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  out.push_back('"');
}

void append_json_text(std::string& out, std::string_view bytes) {
  bool utf8 = true;
  for (std::size_t i = 0; i < bytes.size() && utf8;) {
    const std::size_t length = utf8_sequence_length(bytes.substr(i));
    // A length of 0 would leave i where it is; clearing the flag is what ends the loop.
    utf8 = length > 0;
    i += length;
  }
  if (utf8) {
    append_json_string(out, bytes);
    return;
  }
  out += "{\"";
  out.append(HEX_TEXT_KEY);
  out += "\":\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // High half first, the order in which JsonScanner::hex_text puts the pairs together: 0x4a
    // gives 4a.
    out.push_back(HEX_DIGITS[byte >> 4]);
    out.push_back(HEX_DIGITS[byte & 0xF]);
  }
  out += "\"}";
}

std::string json_quoted(std::string_view bytes) {
  std::string out;
  append_json_string(out, bytes);
  return out;
}

std::string json_text(std::string_view bytes) {
  std::string out;
  append_json_text(out, bytes);
  return out;
}

}  // namespace unitrate::tool
