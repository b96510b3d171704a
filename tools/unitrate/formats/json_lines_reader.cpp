#include "formats/json_lines_reader.h"

#include <cstdint>

#include "formats/utf8.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses one line; `line` holds no line feed.
class JsonLineParser {
 public:
  JsonLineParser(std::string_view line, long line_number, std::string_view file)
      : text_(line), line_(line_number), file_(file) {}

  // False for a line of white space only.
  bool parse(JsonObjectLine& out) {
    out.line = line_;
    skip_space();
    if (pos_ == text_.size()) return false;
    expect('{', "expected '{' to start an object");
    skip_space();
    if (peek() == '}') {
      ++pos_;
    } else {
      for (;;) {
        skip_space();
        JsonMember member;
        member.key_column = column();
        if (peek() != '"') error("expected a quoted key");
        member.key = string();
        skip_space();
        expect(':', "expected ':' after a key");
        skip_space();
        member.value = value();
        out.members.push_back(std::move(member));
        skip_space();
        if (peek() == ',') {
          ++pos_;
          continue;
        }
        expect('}', "expected ',' or '}'");
        break;
      }
    }
    skip_space();
    if (pos_ != text_.size()) error("text after the end of the object");
    return true;
  }

 private:
  [[noreturn]] void error(std::string_view message) const {
    fail_at(file_, line_, column(), message);
  }
  long column() const { return static_cast<long>(pos_) + 1; }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void expect(char c, std::string_view message) {
    if (pos_ >= text_.size() || text_[pos_] != c) error(message);
    ++pos_;
  }
  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  InputCell value() {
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
    } else if (text_.substr(pos_).starts_with("null")) {
      cell.source = CellSource::json_null;
      pos_ += 4;
    } else {
      error("expected a string, a number or null");
    }
    return cell;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  std::string number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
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

  unsigned hex4() {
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

  void unicode_escape(std::string& out) {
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

  std::string string() {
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
            --pos_;
            error("unknown escape");
        }
        continue;
      }
      const std::size_t length = utf8_sequence_length(text_.substr(pos_));
      if (length == 0) error("bytes that are not UTF-8 (write such a byte 0xNN as \\udcNN)");
      out.append(text_.substr(pos_, length));
      pos_ += length;
    }
  }

  std::string_view text_;
  long line_;
  std::string_view file_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<JsonObjectLine> read_json_lines(std::string_view data, std::string_view file) {
  std::vector<JsonObjectLine> lines;
  long line_number = 1;
  std::size_t start = 0;
  if (data.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    JsonObjectLine line;
    if (JsonLineParser(data.substr(start, end - start), line_number, file).parse(line)) {
      lines.push_back(std::move(line));
    }
    start = end + 1;
    ++line_number;
  }
  return lines;
}

}  // namespace unitrate::tool
