/*
 * Turns JSON Lines text into rate file records in two passes: read_json_lines first parses the
 * whole text into objects, then records_from_json_lines matches their keys to columns and has
 * build_record make each record. A syntax error on a late line is therefore reported before an
 * unknown key on an early one. Each object keeps its line number and each key its column, so that
 * the second pass can still name the place of a problem.
 */
#include "formats/json_lines_reader.h"

#include "formats/json_scanner.h"
#include "formats/json_text.h"
#include "records/record_builder.h"
#include "records/record_columns.h"
#include "tool_error.h"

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
      // This also refuses a trailing comma: in {"a":1,} the comma starts another round, which
      // finds '}' where a key must stand.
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

// The first line may be the header object that dump writes; build takes
// the header from its options, so that object is only checked for form.
bool is_header_object(const JsonObjectLine& line) {
  for (const JsonMember& member : line.members) {
    if (member.key == "dataset_tag" || member.key == "unit_system") return true;
  }
  return false;
}

}  // namespace

bool read_json_object_line(std::string_view line, long line_number, std::string_view file,
                           JsonObjectLine& out) {
  // The caller may reuse one object for many lines, so members of the line before must go first.
  out.members.clear();
  JsonScanner scanner(line, line_number, file);
  return parse_object_line(scanner, out);
}

std::vector<JsonObjectLine> read_json_lines(std::string_view data, std::string_view file) {
  std::vector<JsonObjectLine> lines;
  long line_number = 1;
  std::size_t start = 0;
  // A UTF-8 byte order mark is stepped over; columns on the first line count from the byte after
  // it.
  if (data.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    JsonObjectLine line;
    JsonScanner scanner(data.substr(start, end - start), line_number, file);
    if (parse_object_line(scanner, line)) {
      // Blank lines are dropped here but still counted below, so line numbers stay those of the
      // text.
      lines.push_back(std::move(line));
    }
    start = end + 1;
    ++line_number;
  }
  return lines;
}

std::vector<RateFileRecord> records_from_json_lines(std::string_view data, std::string_view file) {
  const std::vector<JsonObjectLine> lines = read_json_lines(data, file);
  std::vector<RateFileRecord> records;
  records.reserve(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const JsonObjectLine& line = lines[l];
    if (is_header_object(line)) {
      // The index counts non-blank lines, so a header after leading blank lines still passes as
      // the first.
      if (l != 0) fail_at(file, line.line, 1, "a header object must be the first line");
      for (const JsonMember& member : line.members) {
        if (member.key != "dataset_tag" && member.key != "unit_system") {
          fail_at(file, line.line, member.key_column,
                  "unknown key " + json_quoted(member.key) + " in the header object");
        }
      }
      continue;
    }
    RowCells cells{};
    bool status_named = false;
    for (const JsonMember& member : line.members) {
      // The status key has no cell, so a flag of its own catches a repeat.
      if (member.key == STATUS_COLUMN) {
        if (status_named) fail_at(file, line.line, member.key_column, "repeated key status");
        status_named = true;
        continue;
      }
      const auto column = find_column(member.key);
      if (!column) {
        fail_at(file, line.line, member.key_column, "unknown key " + json_quoted(member.key));
      }
      if (cells[*column] != nullptr) {
        fail_at(file, line.line, member.key_column, "repeated key " + json_quoted(member.key));
      }
      // The cells point into `lines`, which must stay unchanged until build_record returns. A
      // column the line does not name stays null.
      cells[*column] = &member.value;
    }
    records.push_back(build_record(cells, line.line, file));
  }
  return records;
}

}  // namespace unitrate::tool
