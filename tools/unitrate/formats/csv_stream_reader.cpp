#include "formats/csv_stream_reader.h"

#include <algorithm>

#include "formats/row_limits.h"

namespace unitrate::tool {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// How far into the input a line feed is looked for, to tell a table with
// carriage returns alone for line ends.
constexpr std::size_t LINE_END_LOOKAHEAD = std::size_t{64} * 1024;

}  // namespace

// The length of the line break at `i` (1 for LF or a lone CR, 2 for
// CRLF), or 0.
std::size_t CsvStreamReader::line_break_at(std::string_view data, std::size_t i) const {
  if (data[i] == '\r') {
    if (i + 1 < data.size() && data[i + 1] == '\n') return 2;
    return line_end_ == '\r' ? 1 : 0;
  }
  return data[i] == '\n' && line_end_ == '\n' ? 1 : 0;
}

Status row_width_problem(const CsvRowView& row, std::size_t header_width, std::string_view file) {
  const std::size_t width = row.fields.size();
  if (width == header_width) return {};
  const std::size_t at = width > header_width ? header_width : width - 1;
  return Status::at(file, row.lines[at], row.columns[at],
                    "row has " + std::to_string(width) + " fields, the header names " +
                        std::to_string(header_width));
}

CsvStreamReader::CsvStreamReader(InputFile& input, char delimiter)
    : input_(input), delimiter_(delimiter) {
  for (const char c : {delimiter, '"', '\r', '\n'}) syntax_[static_cast<unsigned char>(c)] = true;
}

bool CsvStreamReader::next(CsvRowView& row) {
  if (!started_) {
    started_ = true;
    while (input_.buffered().size() < BYTE_ORDER_MARK.size() && input_.read_more()) {
    }
    if (input_.buffered().starts_with(BYTE_ORDER_MARK)) input_.consume(BYTE_ORDER_MARK.size());
    // Lines that end in a carriage return alone, as old spreadsheets
    // write them: no line feed in the first lines, and a carriage return.
    while (input_.buffered().find('\n') == std::string_view::npos &&
           input_.buffered().size() < LINE_END_LOOKAHEAD && input_.read_more()) {
    }
    const std::string_view start = input_.buffered().substr(0, LINE_END_LOOKAHEAD);
    if (start.find('\n') == std::string_view::npos && start.find('\r') != std::string_view::npos) {
      line_end_ = '\r';
    }
  }
  reset_row();
  for (;;) {
    const Scan result = scan(input_.buffered(), row);
    if (result == Scan::need_more) {
      // What is scanned stays where it is (the row's views point into
      // it), unless nothing of it is kept: empty lines before the row, a
      // comment line too long to give, or a row already in error.
      const bool in_row = step_ != Step::before_row && step_ != Step::comment;
      if (in_row) check_size(row);
      const bool keep = in_row ? row.error.ok()
                               : step_ == Step::comment && pos_ - comment_start_ <= ROW_BYTES_MOST;
      if (!keep) {
        drop_scanned();
        row.fields.clear();  // a row in error gives no fields
      }
      const char* const before = input_.buffered().data();
      const std::size_t size = input_.buffered().size();
      ended_ = !input_.read_more();
      rebase_fields(row, before, size, input_.buffered().data());
      continue;
    }
    input_.consume(pos_);
    return result == Scan::row;
  }
}

void CsvStreamReader::reset_row() {
  step_ = Step::before_row;
  pos_ = 0;
  line_start_ = 0;
  line_ = next_line_;
}

// Runs the steps of the row from where the last scan stopped.
CsvStreamReader::Scan CsvStreamReader::scan(std::string_view data, CsvRowView& row) {
  for (;;) {
    Scan result = Scan::more;
    switch (step_) {
      case Step::before_row:
        result = skip_before_row(data, row);
        break;
      case Step::comment:
        result = skip_comment(data);
        break;
      case Step::field_start:
        result = start_field(data, row);
        break;
      case Step::unquoted:
        result = scan_unquoted(data, row);
        break;
      case Step::quoted:
        result = scan_quoted(data, row);
        break;
      case Step::after_quote:
        result = after_quote(data, row);
        break;
      case Step::line_rest:
        result = skip_line_rest(data, row);
        break;
    }
    if (result != Scan::more) return result;
  }
}

// Empty lines, and comment lines before the first row; then the row
// begins.
CsvStreamReader::Scan CsvStreamReader::skip_before_row(std::string_view data, CsvRowView& row) {
  while (pos_ < data.size()) {
    if (const std::size_t length = line_break_at(data, pos_); length > 0) {
      pos_ += length;
      ++line_;
      line_start_ = pos_;
      continue;
    }
    if (data[pos_] == '\r' && pos_ + 1 == data.size() && !ended_) return Scan::need_more;
    if (!first_row_seen_ && data[pos_] == '#') {
      comment_start_ = pos_;
      comment_dropped_ = false;
      step_ = Step::comment;
      return Scan::more;
    }
    row.line = line_;
    row.fields.clear();
    row.lines.clear();
    row.columns.clear();
    if (!row.error.ok()) row.error = Status();
    quoted_count_ = 0;
    row_start_ = pos_;
    dropped_ = 0;
    step_ = Step::field_start;
    return Scan::more;
  }
  if (!ended_) return Scan::need_more;
  next_line_ = line_;
  return Scan::end;
}

CsvStreamReader::Scan CsvStreamReader::skip_comment(std::string_view data) {
  const std::size_t feed = data.find(line_end_, pos_);
  if (feed == std::string_view::npos && !ended_) {
    pos_ = data.size();
    return Scan::need_more;
  }
  const std::size_t end = feed == std::string_view::npos ? data.size() : feed;
  if (comment_handler_ && !comment_dropped_) {
    std::string_view text = data.substr(comment_start_, end - comment_start_);
    if (text.ends_with('\r')) text.remove_suffix(1);
    comment_handler_(line_, text);
  }
  pos_ = end;
  if (feed != std::string_view::npos) {
    pos_ = feed + 1;
    ++line_;
    line_start_ = pos_;
  }
  step_ = Step::before_row;
  return Scan::more;
}

CsvStreamReader::Scan CsvStreamReader::start_field(std::string_view data, CsvRowView& row) {
  if (pos_ == data.size() && !ended_) return Scan::need_more;
  if (row.fields.size() == ROW_FIELDS_MOST) {
    set_error(row, line_, column_at(pos_),
              "row has more than " + std::to_string(ROW_FIELDS_MOST) +
                  " fields, the most a row may hold");
  }
  if (!row.error.ok()) {
    step_ = Step::line_rest;
    return Scan::more;
  }
  row.lines.push_back(line_);
  row.columns.push_back(column_at(pos_));
  field_start_ = pos_;
  if (pos_ < data.size() && data[pos_] == '"') {
    if (unquoted_.size() <= quoted_count_) unquoted_.emplace_back();
    unquoted_[quoted_count_++].clear();
    open_line_ = line_;
    open_column_ = column_at(pos_);
    ++pos_;
    step_ = Step::quoted;
  } else {
    step_ = Step::unquoted;
  }
  return Scan::more;
}

CsvStreamReader::Scan CsvStreamReader::scan_unquoted(std::string_view data, CsvRowView& row) {
  std::size_t pos = pos_;  // a local, so that the scan keeps it in a register
  for (;;) {
    while (pos < data.size() && !syntax_[static_cast<unsigned char>(data[pos])]) ++pos;
    if (pos == data.size()) {
      pos_ = pos;
      if (!ended_) return Scan::need_more;
      break;
    }
    const char c = data[pos];
    if (c == delimiter_) {
      if (!row.error.ok()) break;
      row.fields.push_back(data.substr(field_start_, pos - field_start_));
      ++pos;
      // The next field at once when it is unquoted, as most are.
      if (pos < data.size() && data[pos] != '"' && row.fields.size() < ROW_FIELDS_MOST) {
        row.lines.push_back(line_);
        row.columns.push_back(column_at(pos));
        field_start_ = pos;
        continue;
      }
      pos_ = pos;
      step_ = Step::field_start;
      return Scan::more;
    }
    if (line_break_at(data, pos) == 1) break;
    if (c == '\r') {
      if (pos + 1 == data.size() && !ended_) {
        pos_ = pos;
        return Scan::need_more;
      }
      if (line_break_at(data, pos) == 2) break;
    } else if (c == '"') {
      set_error(row, line_, column_at(pos), "quote inside an unquoted field");
    }
    ++pos;  // a quote or a lone carriage return stays in the field
  }
  pos_ = pos;
  row.fields.push_back(data.substr(field_start_, pos_ - field_start_));
  return end_field(data, row);
}

// Up to the closing quote, the text decoded into unquoted_ (unless the
// row is in error already, when it is only passed over).
CsvStreamReader::Scan CsvStreamReader::scan_quoted(std::string_view data, CsvRowView& row) {
  std::string& text = unquoted_[quoted_count_ - 1];
  const bool keep = row.error.ok();
  while (pos_ < data.size()) {
    const std::size_t quote = std::min(data.find('"', pos_), data.size());
    const std::string_view chunk = data.substr(pos_, quote - pos_);
    if (keep) text.append(chunk);
    if (const auto feeds = std::count(chunk.begin(), chunk.end(), line_end_); feeds > 0) {
      line_ += static_cast<long>(feeds);
      line_start_ = pos_ + chunk.rfind(line_end_) + 1;
    }
    pos_ = quote;
    if (pos_ == data.size()) break;
    if (pos_ + 1 == data.size() && !ended_) return Scan::need_more;
    if (pos_ + 1 < data.size() && data[pos_ + 1] == '"') {
      if (keep) text.push_back('"');
      pos_ += 2;
      continue;
    }
    ++pos_;
    step_ = Step::after_quote;
    return Scan::more;
  }
  if (!ended_) return Scan::need_more;
  set_error(row, open_line_, open_column_, "quoted field is not closed");
  return end_row(data, row);
}

CsvStreamReader::Scan CsvStreamReader::after_quote(std::string_view data, CsvRowView& row) {
  if (pos_ == data.size() && !ended_) return Scan::need_more;
  if (pos_ < data.size() && data[pos_] != delimiter_ && line_break_at(data, pos_) == 0) {
    if (data[pos_] == '\r' && pos_ + 1 == data.size() && !ended_) return Scan::need_more;
    set_error(row, line_, column_at(pos_), "text after a closing quote");
  }
  row.fields.emplace_back(unquoted_[quoted_count_ - 1]);
  return end_field(data, row);
}

// After a field: the next one, or the row's end. After an error, the rest
// of the line is passed over.
CsvStreamReader::Scan CsvStreamReader::end_field(std::string_view data, CsvRowView& row) {
  if (!row.error.ok()) {
    step_ = Step::line_rest;
    return Scan::more;
  }
  if (pos_ < data.size() && data[pos_] == delimiter_) {
    ++pos_;
    step_ = Step::field_start;
    return Scan::more;
  }
  return end_row(data, row);
}

CsvStreamReader::Scan CsvStreamReader::skip_line_rest(std::string_view data, CsvRowView& row) {
  const std::size_t feed = data.find(line_end_, pos_);
  if (feed == std::string_view::npos) {
    pos_ = data.size();
    if (!ended_) return Scan::need_more;
  } else {
    pos_ = feed;
  }
  return end_row(data, row);
}

// Takes the row, past its line break.
CsvStreamReader::Scan CsvStreamReader::end_row(std::string_view data, CsvRowView& row) {
  check_size(row);
  if (pos_ < data.size()) {
    const std::size_t length = line_break_at(data, pos_);
    pos_ += length > 0 ? length : 1;
    ++line_;
  }
  next_line_ = line_;
  first_row_seen_ = true;
  return Scan::row;
}

// The row's fields that are views into the input's buffer, moved with it
// when reading more moved the bytes (the decoded quoted fields stay).
void CsvStreamReader::rebase_fields(CsvRowView& row, const char* before, std::size_t size,
                                    const char* after) {
  if (before == after) return;
  const std::less<> less;
  for (std::string_view& field : row.fields) {
    if (less(field.data(), before) || !less(field.data(), before + size)) continue;
    field = {after + (field.data() - before), field.size()};
  }
}

long CsvStreamReader::column_at(std::size_t at) const {
  return static_cast<long>(at - line_start_) + 1;
}

void CsvStreamReader::set_error(CsvRowView& row, long line, long column,
                                std::string message) const {
  if (!row.error.ok()) return;
  row.error = Status::at(input_.name(), line, column, std::move(message));
}

// A row over the most a row may hold is an error: at the quote that
// opened the field it is in, when that is quoted (a quote left open reads
// the rest of the input as one field), or at the row's start.
void CsvStreamReader::check_size(CsvRowView& row) {
  if (!row.error.ok() || dropped_ + pos_ - row_start_ <= ROW_BYTES_MOST) return;
  const std::string most = std::to_string(ROW_BYTES_MOST);
  if (step_ == Step::quoted) {
    set_error(row, open_line_, open_column_,
              "quoted field runs past " + most +
                  " bytes, the most a row may hold (is its closing quote missing?)");
  } else {
    set_error(row, row.line, 1, "row is longer than " + most + " bytes, the most a row may hold");
  }
}

// Consumes what is scanned, which nothing refers to: the lines before a
// row, or a row in error (whose fields are not given and whose places
// after the error are not needed).
void CsvStreamReader::drop_scanned() {
  if (step_ == Step::comment) comment_dropped_ = true;
  input_.consume(pos_);
  dropped_ += pos_ - std::min(row_start_, pos_);
  pos_ = 0;
  row_start_ = 0;
  field_start_ = 0;
  line_start_ = 0;
}

}  // namespace unitrate::tool
