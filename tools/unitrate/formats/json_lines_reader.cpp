/*
 * Splits buffered input into lines and parses a line into the members of one flat object.
 * JsonLineReader hands out views into the input's buffer and releases a line only when the next is
 * asked for. Parsing goes through a JsonScanner, which reports bad syntax by throwing, so a false
 * result means a blank line and not a failure.
 */
#include "formats/json_lines_reader.h"

#include "formats/json_scanner.h"
#include "formats/row_limits.h"

namespace unitrate::tool {

namespace {

// One line: an object of members, or nothing but white space (false).
bool parse_object_line(JsonScanner& scanner, JsonObjectLine& out) {
  out.line = scanner.line();
  scanner.skip_space();
  if (scanner.at_end()) return false;
  scanner.expect('{', "expected '{' to start an object");
  scanner.skip_space();
  if (!scanner.accept('}')) {
    for (;;) {
      scanner.skip_space();
      JsonMember member;
      member.key_column = scanner.column();
      if (scanner.peek() != '"') scanner.error("expected a quoted key");
      member.key = scanner.string();
      scanner.skip_space();
      scanner.expect(':', "expected ':' after a key");
      scanner.skip_space();
      member.value = scanner.value();
      out.members.push_back(std::move(member));
      scanner.skip_space();
      // After a comma the loop demands another quoted key, so a trailing comma as in {"a":1,}
      // fails. Repeated keys are all kept, in order.
      if (scanner.accept(',')) continue;
      scanner.expect('}', "expected ',' or '}'");
      break;
    }
  }
  scanner.skip_space();
  if (!scanner.at_end()) scanner.error("text after the end of the object");
  return true;
}

}  // namespace

bool read_json_object_line(std::string_view line, long line_number, std::string_view file,
                           JsonObjectLine& out) {
  // Lets the caller reuse one object for many lines; a blank line leaves it without members.
  out.members.clear();
  JsonScanner scanner(line, line_number, file);
  return parse_object_line(scanner, out);
}

bool JsonLineReader::next(std::string_view& text) {
  input_.consume(given_);
  given_ = 0;
  too_long_ = false;
  std::size_t scanned = 0;
  bool more = true;
  for (;;) {
    const std::string_view data = input_.buffered();
    std::size_t end = data.find('\n', scanned);
    if (end == std::string_view::npos && more) {
      // Dropping the oversized part keeps the buffer bounded; too_long_ remembers it while the
      // search goes on for the line's end.
      if (data.size() > ROW_BYTES_MOST) {
        too_long_ = true;  // nothing of it is kept
        input_.consume(data.size());
        scanned = 0;
      } else {
        scanned = data.size();
      }
      more = input_.read_more();
      continue;
    }
    if (end == std::string_view::npos) {  // the input ends without a line feed
      // An overlong last line may have been dropped whole, leaving no data, yet it still has to be
      // reported once.
      if (data.empty() && !too_long_) return false;
      end = data.size();
      given_ = end;
    } else {
      given_ = end + 1;
    }
    too_long_ = too_long_ || end > ROW_BYTES_MOST;
    ++line_;
    text = too_long_ ? std::string_view() : data.substr(0, end);
    // Only the view shrinks; given_ still counts these three bytes, so the whole line is consumed.
    if (line_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return true;
  }
}

}  // namespace unitrate::tool
