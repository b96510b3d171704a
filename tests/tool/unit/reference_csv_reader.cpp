/*
 * Turns CSV text held in memory into rows of cells, each cell stamped with the line and column
 * where it begins. It works in one forward pass: rows() finds where a row starts, row() collects
 * fields up to a line break, and field() leaves a quoted one to quoted(). They share the cursor
 * pos_; line_ and line_start_ must move with it past each line feed, or later positions come out
 * wrong.
 */
#include "reference_csv_reader.h"

#include "tool_error.h"

namespace unitrate::tool {

namespace {

class CsvParser {
 public:
  CsvParser(std::string_view data, std::string_view file) : data_(data), file_(file) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // Columns count from after the mark, so the first byte of text is still column 1.
    if (data_.starts_with(bom)) pos_ = line_start_ = bom.size();
  }

  std::vector<CsvRow> rows() {
    std::vector<CsvRow> rows;
    while (pos_ < data_.size()) {
      if (at_line_break()) {
        end_line();
        continue;
      }
      if (rows.empty() && data_[pos_] == '#') {
        skip_line();
        continue;
      }
      rows.push_back(row());
    }
    return rows;
  }

 private:
  // Needs pos_ inside the data. A carriage return without a line feed after it is ordinary text.
  bool at_line_break() const {
    return data_[pos_] == '\n' ||
           (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n');
  }
  bool at_field_end() const {
    return pos_ == data_.size() || data_[pos_] == ',' || at_line_break();
  }

  void end_line() {
    pos_ += data_[pos_] == '\r' ? 2 : 1;
    ++line_;
    line_start_ = pos_;
  }

  void skip_line() {
    while (pos_ < data_.size() && data_[pos_] != '\n') ++pos_;
    if (pos_ < data_.size()) end_line();
  }

  long column() const { return static_cast<long>(pos_ - line_start_) + 1; }

  CsvRow row() {
    CsvRow row;
    row.line = line_;
    for (;;) {
      row.fields.push_back(field());
      if (pos_ < data_.size() && data_[pos_] == ',') {
        // A comma promises another field, even an empty one: "a," at the end of the input gives
        // two fields.
        ++pos_;
        continue;
      }
      if (pos_ < data_.size()) end_line();
      return row;
    }
  }

  InputCell field() {
    InputCell cell;
    cell.line = line_;
    cell.column = column();
    if (pos_ < data_.size() && data_[pos_] == '"') {
      quoted(cell);
    } else {
      while (!at_field_end()) {
        if (data_[pos_] == '"') fail_at(file_, line_, column(), "quote inside an unquoted field");
        cell.text.push_back(data_[pos_++]);
      }
    }
    return cell;
  }

  void quoted(InputCell& cell) {
    ++pos_;
    for (;;) {
      if (pos_ == data_.size()) {
        fail_at(file_, cell.line, cell.column, "quoted field is not closed");
      }
      const char c = data_[pos_];
      if (c == '"') {
        if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '"') {
          cell.text.push_back('"');
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      cell.text.push_back(c);
      ++pos_;
      // Only the line feed counts, so a CRLF inside quotes is kept whole and adds one line.
      if (c == '\n') {
        ++line_;
        line_start_ = pos_;
      }
    }
    if (!at_field_end()) fail_at(file_, line_, column(), "text after a closing quote");
  }

  std::string_view data_;
  std::string_view file_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  long line_ = 1;
};

}  // namespace

std::vector<CsvRow> read_csv(std::string_view data, std::string_view file) {
  return CsvParser(data, file).rows();
}

}  // namespace unitrate::tool
