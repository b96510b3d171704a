/*
 * Runs test data through the tool's streaming readers and turns what comes out into values a test
 * can compare. Both entry points first write the data to a file in a scratch directory of their
 * own, since the readers take an InputFile. streamed_csv_rows renders each row as one string;
 * read_table collects records and sends the error messages to a temporary file, which
 * lines_written then reads back.
 */
#include "streamed_reading.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

#include "formats/csv_stream_reader.h"
#include "formats/input_errors.h"
#include "formats/rate_table_reader.h"
#include "io/input_file.h"
#include "io/progress_line.h"
#include "support/scratch_dir.h"

namespace unitrate::tool::testing {

namespace {

void write_file(const std::string& path, const std::string& data) {
  // Binary mode keeps the bytes as given; text mode on Windows would write each line feed as CRLF.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
}

// The lines written to `file` since its start, each without its line
// feed and the leading "unitrate: ", with `prefix` taken out.
std::vector<std::string> lines_written(std::FILE* file, const std::string& prefix) {
  std::rewind(file);
  std::vector<std::string> lines;
  std::string line;
  // An int, so that the byte 0xFF stays distinct from EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (line.starts_with("unitrate: ")) line.erase(0, 10);
    if (line.starts_with(prefix)) line.erase(0, prefix.size());
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

}  // namespace

std::vector<std::string> streamed_csv_rows(const std::string& data) {
  unitrate::testing::ScratchDir dir;
  write_file(dir.file("t.csv"), data);
  InputFile input(dir.file("t.csv"));
  CsvStreamReader reader(input);
  CsvRowView row;
  std::vector<std::string> rows;
  while (reader.next(row)) {
    std::string text = std::to_string(row.line) + ":";
    if (!row.error.ok()) {
      text += " error " + std::to_string(row.error.line()) + ":" +
              std::to_string(row.error.column()) + " " + row.error.message();
    } else {
      for (std::size_t i = 0; i < row.fields.size(); ++i) {
        text += (i == 0 ? " " : "|") + std::string(row.fields[i]) + "@" +
                std::to_string(row.lines[i]) + ":" + std::to_string(row.columns[i]);
      }
    }
    rows.push_back(text);
  }
  return rows;
}

TableReading read_table(const std::string& data, TableFormat format) {
  unitrate::testing::ScratchDir dir;
  const std::string path = dir.file(format == TableFormat::csv ? "t.csv" : "t.jsonl");
  write_file(path, data);
  std::FILE* messages = std::tmpfile();
  if (messages == nullptr) throw std::runtime_error("no temporary file");
  TableReading reading;
  {
    // The input, errors and table end with this block, before messages is read back and closed, so
    // the stream is still open when their destructors run.
    InputFile input(path);
    ProgressLine progress("", false);
    InputErrors errors(input.name(), std::numeric_limits<long>::max(), progress, messages);
    RateTableReader table(input, format, errors);
    RateFileRecord record;
    while (table.next(record)) reading.records.push_back(record);
  }
  reading.errors = lines_written(messages, dir.path() + "/");
  std::fclose(messages);
  return reading;
}

}  // namespace unitrate::tool::testing
