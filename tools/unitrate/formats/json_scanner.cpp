/*
 * Decodes one line with a single cursor, pos_, that the token methods share and advance. value()
 * looks at the next byte and hands over to string(), number() or hex_text(), each of which starts
 * at its token's first byte and leaves the cursor just past its last. Separators are left to the
 * caller. Failures throw, so no method returns a partly read token.
 */
#include "formats/json_scanner.h"

#include "formats/json_text.h"
#include "formats/utf8.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void JsonScanner::skip_space() {
  while (pos_ < text_.size() &&
         (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) {
    ++pos_;
  }
}

void JsonScanner::expect(char c, std::string_view message) {
  if (!accept(c)) error(message);
}

bool JsonScanner::accept(char c) {
  if (pos_ >= text_.size() || text_[pos_] != c) return false;
  ++pos_;
  return true;
}

void JsonScanner::error(std::string_view message) const {
  fail_at(file_, line_, column(), message);
}

// The cell's place is taken before the token is read, so it names the token's first byte.
InputCell JsonScanner::value() {
  InputCell cell;
  cell.line = line_;
  cell.column = column();
  const char c = peek();
  if (c == '"') {
    cell.source = CellSource::json_string;
    cell.text = string();
  } else if (c == '-' || is_digit(c)) {
    cell.source = CellSource::json_number;
    cell.text = number();
  } else if (c == '{') {
    // Marked as a string, so whoever uses the cell need not know which of the two forms the text
    // was written in.
    cell.source = CellSource::json_string;
    cell.text = hex_text();
  } else if (text_.substr(pos_).starts_with("null")) {
    cell.source = CellSource::json_null;
    // Text directly after the word, as in nullx, is not refused here; the caller finds it when it
    // expects a comma or a brace.
    pos_ += 4;
  } else {
    error("expected a string, a number or null");
  }
  return cell;
}

// {"hex":"..."}: a text's bytes, two hex digits each.
std::string JsonScanner::hex_text() {
  const long brace_column = column();
  ++pos_;
  skip_space();
  // The quote is tested first because string() skips its first byte without looking at it.
  if (peek() != '"' || string() != HEX_TEXT_KEY) {
    fail_at(file_, line_, brace_column,
            R"(an object here must be {"hex":"..."}, a text's bytes in hex)");
  }
  skip_space();
  expect(':', "expected ':' after a key");
  skip_space();
  const long digits_column = column();
  if (peek() != '"') error("expected a string of hex digits");
  const std::string digits = string();
  skip_space();
  expect('}', "expected '}' after the hex digits");
  const auto value_of = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string bytes;
  // Stops at the first pair that is not hex, and the length check below turns that into the error:
  // "6g" gives 0 bytes for 2 digits. An odd count such as "616" fails there too, while an empty
  // string gives an empty text.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = value_of(digits[i]);
    const int low = value_of(digits[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  if (digits.size() % 2 != 0 || bytes.size() * 2 != digits.size()) {
    fail_at(file_, line_, digits_column, "hex: expected an even number of hex digits");
  }
  return bytes;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
std::string JsonScanner::number() {
  // The loops below need no bounds checks, since peek() gives NUL at the end of the line and NUL
  // is no digit.
  const std::size_t start = pos_;
  if (peek() == '-') ++pos_;
  if (peek() == '0') {
    // A leading 0 stands alone: of 012 only the 0 is taken, and the caller then fails on the 1.
    ++pos_;
  } else if (is_digit(peek())) {
    while (is_digit(peek())) ++pos_;
  } else {
    error("malformed number");
  }
  if (peek() == '.') {
    ++pos_;
    if (!is_digit(peek())) error("malformed number");
    while (is_digit(peek())) ++pos_;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (!is_digit(peek())) error("malformed number");
    while (is_digit(peek())) ++pos_;
  }
  return std::string(text_.substr(start, pos_ - start));
}

// Takes the four digits from the highest down, in either case: 00e9 gives 14 * 16 + 9 = 233. The
// cursor must already be past the u.
unsigned JsonScanner::hex4() {
  unsigned code = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = peek();
    unsigned digit = 0;
    if (is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      error("\\u needs four hex digits");
    }
    code = code * 16 + digit;
    ++pos_;
  }
  return code;
}

void JsonScanner::unicode_escape(std::string& out) {
  const long escape_column = column() - 2;  // at the backslash
  const unsigned code = hex4();
  if (code >= 0xDC80 && code <= 0xDCFF) {
    out.push_back(static_cast<char>(code - 0xDC00));  // an escaped byte
    return;
  }
  if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_).starts_with("\\u")) {
    const std::size_t before = pos_;
    pos_ += 2;
    const unsigned low = hex4();
    if (low >= 0xDC00 && low <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
      return;
    }
    pos_ = before;
  }
  if (code >= 0xD800 && code <= 0xDFFF) {
    fail_at(file_, line_, escape_column,
            "lone surrogate escape (only \\udc80 to \\udcff stand for single bytes)");
  }
  append_utf8(out, code);
}

std::string JsonScanner::string() {
  ++pos_;  // the opening quote
  std::string out;
  for (;;) {
    if (pos_ >= text_.size()) error("string is not closed");
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte == '"') {
      ++pos_;
      return out;
    }
    if (byte < 0x20) error("control character in a string (write it as an escape)");
    if (byte == '\\') {
      ++pos_;
      const char e = peek();
      ++pos_;
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          unicode_escape(out);
          break;
        default:
          // Steps back so that the error's column is that of the character after the backslash.
          --pos_;
          error("unknown escape");
      }
      continue;
    }
    // A sequence is checked and copied whole, so its later bytes are never taken for a quote or a
    // backslash.
    const std::size_t length = utf8_sequence_length(text_.substr(pos_));
    if (length == 0) {
      error(
          "bytes that are not UTF-8 (write a text that holds them as {\"hex\":\"...\"}, its "
          "bytes in hex)");
    }
    out.append(text_.substr(pos_, length));
    pos_ += length;
  }
}

}  // namespace unitrate::tool
