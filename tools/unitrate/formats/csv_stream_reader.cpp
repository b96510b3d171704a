/*
 * Yields CSV rows one at a time from a buffered stream. next() passes the buffered bytes to
 * parse_row, reads more whenever the row may go on beyond them, and consumes the bytes only once a
 * row or the end is found. A row that breaks the rules is returned with its error set instead of
 * stopping the reader.
 */
#include "formats/csv_stream_reader.h"

#include "formats/csv_syntax_bytes.h"

namespace unitrate::tool {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The length of the line break at `i` (1 for LF, 2 for CRLF), or 0.
std::size_t line_break_at(std::string_view data, std::size_t i) {
  if (data[i] == '\n') return 1;
  if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') return 2;
  return 0;
}

}  // namespace

bool CsvStreamReader::next(CsvRowView& row) {
  if (!started_) {
    started_ = true;
    // The mark may arrive split over several reads, so at least three bytes are gathered, or all
    // there are, before testing for it.
    while (input_.buffered().size() < BYTE_ORDER_MARK.size() && input_.read_more()) {
    }
    if (input_.buffered().starts_with(BYTE_ORDER_MARK)) input_.consume(BYTE_ORDER_MARK.size());
  }
  bool at_end = input_.buffered().empty() && !input_.read_more();
  for (;;) {
    std::size_t used = 0;
    const Parse result = parse_row(input_.buffered(), at_end, row, used);
    if (result == Parse::need_more) {
      // When nothing more can be read, the same bytes are parsed again with at_end set. parse_row
      // does not ask for more in that case, so the loop ends.
      at_end = !input_.read_more();
      continue;
    }
    input_.consume(used);
    return result == Parse::row;
  }
}

// Parses one row from the start of `data`. When the data ends inside the
// row and more input may follow, asks for more (the row is parsed again
// from its start); `line_` changes only once a row is taken.
CsvStreamReader::Parse CsvStreamReader::parse_row(std::string_view data, bool at_end,
                                                  CsvRowView& row, std::size_t& used) {
  std::size_t pos = 0;
  long line = line_;
  std::size_t line_start = 0;
  // Empty lines, and comment lines before the first row.
  for (;;) {
    if (pos == data.size()) {
      if (!at_end) return Parse::need_more;
      used = pos;
      line_ = line;
      return Parse::end;
    }
    if (const std::size_t lb = line_break_at(data, pos); lb > 0) {
      pos += lb;
      ++line;
      line_start = pos;
      continue;
    }
    // A carriage return as the last buffered byte may be the first half of a CRLF; taking it now
    // would start a row in the middle of a line break.
    if (data[pos] == '\r' && pos + 1 == data.size() && !at_end) return Parse::need_more;
    if (!first_row_seen_ && data[pos] == '#') {
      const std::size_t feed = data.find('\n', pos);
      if (feed == std::string_view::npos) {
        if (!at_end) return Parse::need_more;
        pos = data.size();
        continue;
      }
      pos = feed + 1;
      ++line;
      line_start = pos;
      continue;
    }
    break;
  }

  row.line = line;
  row.fields.clear();
  row.lines.clear();
  row.columns.clear();
  row.error.clear();
  std::size_t quoted_count = 0;
  const auto set_error = [&](long at_line, std::size_t at, std::string message) {
    // Keeps the first error: for a"b"c both quotes are reported here, and the place stays at
    // column 2.
    if (!row.error.empty()) return;
    row.error = std::move(message);
    row.error_line = at_line;
    row.error_column = static_cast<long>(at - line_start) + 1;
  };

  for (;;) {
    const std::size_t start = pos;
    row.lines.push_back(line);
    row.columns.push_back(static_cast<long>(start - line_start) + 1);
    if (pos < data.size() && data[pos] == '"') {
      // Buffers are handed out by count of quoted fields, not by field number: in a,"b",c,"d" the
      // texts b and d use buffers 0 and 1.
      if (unquoted_.size() <= quoted_count) unquoted_.emplace_back();
      std::string& text = unquoted_[quoted_count++];
      text.clear();
      const long open_line = line;
      const std::size_t open_start = line_start;
      ++pos;
      bool closed = false;
      while (pos < data.size()) {
        const char c = data[pos];
        if (c == '"') {
          // A quote at the end of the buffer may close the field or be the first of a doubled
          // pair; the next byte decides.
          if (pos + 1 == data.size() && !at_end) return Parse::need_more;
          if (pos + 1 < data.size() && data[pos + 1] == '"') {
            text.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          closed = true;
          break;
        }
        text.push_back(c);
        ++pos;
        if (c == '\n') {
          ++line;
          line_start = pos;
        }
      }
      if (!closed) {
        if (!at_end) return Parse::need_more;
        // Line and line start go back to where the field opened, because set_error works out the
        // column from line_start.
        line = open_line;
        line_start = open_start;
        set_error(open_line, start, "quoted field is not closed");
        row.fields.emplace_back(text);
        used = data.size();
        line_ = line + 1;
        return Parse::row;
      }
      row.fields.emplace_back(text);
      if (pos < data.size() && data[pos] != ',' && line_break_at(data, pos) == 0) {
        // What follows the closing quote may be a CRLF of which only the first byte has arrived,
        // so it is not yet an error.
        if (data[pos] == '\r' && pos + 1 == data.size() && !at_end) return Parse::need_more;
        set_error(line, pos, "text after a closing quote");
      }
    } else {
      for (;;) {
        while (pos < data.size() && !is_csv_syntax(data[pos])) ++pos;
        if (pos == data.size() || data[pos] == ',' || data[pos] == '\n') break;
        if (data[pos] == '\r' && line_break_at(data, pos) == 2) break;
        if (data[pos] == '"') set_error(line, pos, "quote inside an unquoted field");
        ++pos;  // a quote or a lone carriage return stays in the field
      }
      // Without a comma or line break in sight the field may continue in the next read, so it is
      // not taken until the input has ended.
      if (pos == data.size() && !at_end) return Parse::need_more;
      row.fields.push_back(data.substr(start, pos - start));
    }
    // After an error, the rest of the line is passed over.
    if (!row.error.empty()) {
      while (pos < data.size() && data[pos] != '\n') ++pos;
      if (pos == data.size() && !at_end) return Parse::need_more;
    }
    // After a comma another field is read even when the data ends there, so a final "a," gives an
    // empty second field, as in CsvParser.
    if (pos < data.size() && data[pos] == ',') {
      ++pos;
      continue;
    }
    if (pos < data.size()) {
      pos += line_break_at(data, pos) > 0 ? line_break_at(data, pos) : 1;
      ++line;
    }
    used = pos;
    line_ = line;
    first_row_seen_ = true;
    return Parse::row;
  }
}

}  // namespace unitrate::tool
