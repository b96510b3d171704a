#include "commands/query_command.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "commands/store_load.h"
#include "explain/lookup_explainer.h"
#include "formats/csv_stream_reader.h"
#include "formats/json_lines_reader.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/query_table.h"
#include "formats/row_limits.h"
#include "io/output_buffer.h"
#include "io/output_file.h"
#include "io/stream_input.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t NOT_USED = std::numeric_limits<std::size_t>::max();

// Reports the errors of query rows on standard error and counts them.
class RowErrors {
 public:
  explicit RowErrors(std::string_view file) : file_(file) {}
  void report(long line, long column, std::string_view message) {
    ++count_;
    std::fprintf(stderr, "unitrate: %.*s:%ld:%ld: %.*s\n", static_cast<int>(file_.size()),
                 file_.data(), line, column, static_cast<int>(message.size()), message.data());
  }
  // A message that names its place already (FILE:LINE:COLUMN: ...).
  void report(const std::string& message) {
    ++count_;
    std::fprintf(stderr, "unitrate: %s\n", message.c_str());
  }
  long long count() const { return count_; }

 private:
  std::string_view file_;
  long long count_ = 0;
};

// Reads an integer column's text into `value`; false after reporting.
bool read_integer(std::string_view text, std::size_t column, long line, long place,
                  RowErrors& errors, std::int32_t& value) {
  if (const auto plain = parse_plain_int32(text)) {
    value = *plain;
    return true;
  }
  const std::string_view name = QUERY_COLUMNS[column];
  const std::string_view trimmed = trim_blanks(text);
  if (trimmed.empty()) {
    errors.report(line, place, std::string(name) + ": missing");
    return false;
  }
  const auto parsed = parse_int32(trimmed);
  if (const auto* error = std::get_if<NumberError>(&parsed)) {
    errors.report(line, place, std::string(name) + ": " + error->message);
    return false;
  }
  value = std::get<std::int32_t>(parsed);
  return true;
}

// Reads a selector's text as given; false after reporting a NUL byte,
// which would end the text early in the library.
bool read_selector(std::string_view text, std::size_t column, long line, long place,
                   RowErrors& errors, Query& query) {
  if (text.find('\0') != std::string_view::npos) {
    errors.report(line, place,
                  std::string(QUERY_COLUMNS[column]) + ": holds a NUL byte, which would end it");
    return false;
  }
  query.selectors[column - FIRST_SELECTOR_COLUMN].append(text);  // cleared for each row
  return true;
}

// Answers the queries and writes the output rows.
class QueryRun {
 public:
  QueryRun(const QueryOptions& options, const RateStore& store,
           std::unique_ptr<LookupExplainer> explainer)
      : options_(options),
        store_(store),
        explainer_(std::move(explainer)),
        output_(options.output) {}

  void start() {
    if (options_.format == TableFormat::csv) append_query_csv_header(output_.text(), explaining());
  }

  void answer(const Query& query) {
    answer_query(store_, query, answer_);
    const std::string* explanation = nullptr;
    if (explaining()) {
      explanation_ = explainer_->explain_in_one_line(query, answer_.result);
      explanation = &explanation_;
    }
    if (options_.format == TableFormat::csv) {
      append_query_csv_row(output_.text(), query, answer_, explanation);
    } else {
      append_query_json_row(output_.text(), query, answer_, explanation);
    }
    output_.maybe_flush();
  }

  void finish() { output_.finish(); }

 private:
  bool explaining() const { return explainer_ != nullptr; }

  const QueryOptions& options_;
  const RateStore& store_;
  std::unique_ptr<LookupExplainer> explainer_;
  OutputBuffer output_;
  LookupAnswer answer_;
  std::string explanation_;
};

void read_csv_queries(StreamInput& input, QueryRun& run, RowErrors& errors) {
  CsvStreamReader reader(input);
  CsvRowView row;
  if (!reader.next(row)) fail_at(input.name(), 1, 1, "no header row naming the columns");
  if (!row.error.empty()) fail_at(input.name(), row.error_line, row.error_column, row.error);

  // The query column of each field.
  std::vector<std::size_t> column_of_field;
  std::array<bool, QUERY_COLUMN_COUNT> named{};
  for (std::size_t f = 0; f < row.fields.size(); ++f) {
    const std::string_view name = trim_blanks(row.fields[f]);
    const auto column = find_query_column(name);
    if (!column) {
      if (!is_ignored_rate_column(name)) {
        fail_at(input.name(), row.lines[f], row.columns[f],
                "unknown column " + json_quoted(name) +
                    " (a query has category, code, subcategory, selector1..selector4)");
      }
      column_of_field.push_back(NOT_USED);
      continue;
    }
    if (named[*column]) {
      fail_at(input.name(), row.lines[f], row.columns[f], "repeated column " + json_quoted(name));
    }
    named[*column] = true;
    column_of_field.push_back(*column);
  }
  for (std::size_t c = 0; c < FIRST_SELECTOR_COLUMN; ++c) {
    if (!named[c]) fail_at(input.name(), row.line, 1, "no column " + std::string(QUERY_COLUMNS[c]));
  }

  run.start();
  Query query;
  while (reader.next(row)) {
    if (!row.error.empty()) {
      errors.report(row.error_line, row.error_column, row.error);
      continue;
    }
    if (const auto problem = row_width_problem(row, column_of_field.size())) {
      errors.report(problem->line, problem->column, problem->message);
      continue;
    }
    query.line = row.line;
    for (std::string& selector : query.selectors) selector.clear();
    bool ok = true;
    for (std::size_t f = 0; f < row.fields.size(); ++f) {
      const std::size_t column = column_of_field[f];
      if (column == NOT_USED) continue;
      if (column < FIRST_SELECTOR_COLUMN) {
        std::int32_t* target[] = {&query.category, &query.code, &query.subcategory};
        ok = read_integer(row.fields[f], column, row.lines[f], row.columns[f], errors,
                          *target[column]) &&
             ok;
      } else {
        ok =
            read_selector(row.fields[f], column, row.lines[f], row.columns[f], errors, query) && ok;
      }
    }
    if (ok) run.answer(query);
  }
}

// One JSON Lines object as a query; false after reporting its errors.
bool query_of_object(const JsonObjectLine& line, RowErrors& errors, Query& query) {
  query.line = line.line;
  for (std::string& selector : query.selectors) selector.clear();
  std::array<bool, QUERY_COLUMN_COUNT> named{};
  bool ok = true;
  for (const JsonMember& member : line.members) {
    const auto column = find_query_column(member.key);
    if (!column) {
      if (!is_ignored_rate_column(member.key) && member.key != "dataset_tag" &&
          member.key != "unit_system") {
        errors.report(line.line, member.key_column, "unknown key " + json_quoted(member.key));
        ok = false;
      }
      continue;
    }
    if (named[*column]) {
      errors.report(line.line, member.key_column, "repeated key " + json_quoted(member.key));
      ok = false;
      continue;
    }
    named[*column] = true;
    const InputCell& cell = member.value;
    if (*column < FIRST_SELECTOR_COLUMN) {
      if (cell.source != CellSource::json_number && cell.source != CellSource::json_string) {
        errors.report(cell.line, cell.column,
                      std::string(QUERY_COLUMNS[*column]) + ": expected an integer");
        ok = false;
        continue;
      }
      std::int32_t* target[] = {&query.category, &query.code, &query.subcategory};
      ok = read_integer(cell.text, *column, cell.line, cell.column, errors, *target[*column]) && ok;
    } else if (cell.source == CellSource::json_string) {
      ok = read_selector(cell.text, *column, cell.line, cell.column, errors, query) && ok;
    } else if (cell.source != CellSource::json_null) {
      errors.report(cell.line, cell.column,
                    std::string(QUERY_COLUMNS[*column]) + ": expected a string or null");
      ok = false;
    }
  }
  for (std::size_t c = 0; c < FIRST_SELECTOR_COLUMN; ++c) {
    if (!named[c]) {
      errors.report(line.line, 1, std::string(QUERY_COLUMNS[c]) + ": missing");
      ok = false;
    }
  }
  return ok;
}

// Whether an object is the header line that dump writes (no query).
bool is_header_object(const JsonObjectLine& line) {
  for (const JsonMember& member : line.members) {
    if (member.key == "dataset_tag" || member.key == "unit_system") return true;
  }
  return false;
}

void read_json_queries(StreamInput& input, QueryRun& run, RowErrors& errors) {
  run.start();
  JsonLineReader lines(input);
  std::string_view text;
  JsonObjectLine line;
  Query query;
  while (lines.next(text)) {
    if (lines.too_long()) {
      errors.report(lines.line(), 1,
                    "line is longer than " + std::to_string(ROW_BYTES_MOST) +
                        " bytes, the most a row may hold");
      continue;
    }
    try {
      if (read_json_object_line(text, lines.line(), input.name(), line) &&
          !(lines.line() == 1 && is_header_object(line)) && query_of_object(line, errors, query)) {
        run.answer(query);
      }
    } catch (const ToolError& e) {
      errors.report(e.message);  // a line that is not a JSON object
    }
  }
}

}  // namespace

int run_query(const QueryOptions& options) {
  if (options.rate_file == "-" && options.queries == "-") {
    fail("the rate file and the query table cannot both be standard input (-)");
  }
  refuse_output_over_input(options.output, options.rate_file, "query");
  refuse_output_over_input(options.output, options.queries, "query");
  StreamInput input(options.queries);
  const TableFormat from = options.from             ? *options.from
                           : options.queries == "-" ? TableFormat::csv
                                                    : format_of_file_name(options.queries);

  const StoreLoad load = load_store(options.rate_file, options.tag, options.metric, options.mode);
  if (!load.open_error.empty()) fail(load.name + ": " + load.open_error);
  if (!load.read_error.empty()) fail(load.read_error);
  if (load.result != UNITRATE_LOAD_OK) {
    fail(load.name + ": " + load_call_text(options.tag, options.metric, options.mode, load.result) +
         ": " + load_outcome_text(load, options.metric));
  }
  std::unique_ptr<LookupExplainer> explainer;
  if (options.explain) explainer = std::make_unique<LookupExplainer>(*load.store);

  QueryRun run(options, *load.store, std::move(explainer));
  RowErrors errors(input.name());
  if (from == TableFormat::csv) {
    read_csv_queries(input, run, errors);
  } else {
    read_json_queries(input, run, errors);
  }
  run.finish();
  return errors.count() > 0 ? 1 : 0;
}

}  // namespace unitrate::tool
