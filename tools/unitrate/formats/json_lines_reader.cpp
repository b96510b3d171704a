#include "formats/json_lines_reader.h"

#include "formats/json_scanner.h"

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
  out.members.clear();
  JsonScanner scanner(line, line_number, file);
  return parse_object_line(scanner, out);
}

}  // namespace unitrate::tool
