#include "commands/query_command.h"

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "commands/query_summary.h"
#include "commands/store_load.h"
#include "explain/lookup_explainer.h"
#include "formats/csv_header.h"
#include "formats/csv_stream_reader.h"
#include "formats/csv_writer.h"
#include "formats/json_lines_reader.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/query_table.h"
#include "formats/row_limits.h"
#include "io/console_text.h"
#include "io/input_file.h"
#include "io/output_buffer.h"
#include "io/output_file.h"
#include "records/record_columns.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// Whether a name that is not a query column looks like a mistyped one (a
// query column in another case, or "selector" with another ending): such
// a column is an error rather than passed through, since the query would
// silently go without it.
bool looks_like_query_column(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return find_query_column(lower).has_value() || lower.starts_with("selector");
}

// Reports the errors of query rows on standard error, counts the rows
// with errors, and keeps the first message of the row being read, which
// marks the row in the output.
class RowErrors {
 public:
  explicit RowErrors(std::string_view file) : file_(file) {}
  void begin_row() { row_message_.clear(); }
  void report(long line, long column, std::string message) {
    report(Status::at(file_, line, column, std::move(message)));
  }
  void report(const Status& error) { report(error, error.message()); }
  // `mark`: what marks the row in the output.
  void report(const Status& error, std::string_view mark) {
    note(mark);
    print_message(error.text());
  }
  long long count() const { return count_; }
  const std::string& row_message() const { return row_message_; }

 private:
  void note(std::string_view message) {
    if (!row_message_.empty()) return;
    ++count_;
    row_message_ = message;
  }

  std::string_view file_;
  long long count_ = 0;
  std::string row_message_;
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
  const Result<std::int32_t> parsed = parse_int32(trimmed);
  if (!parsed.ok()) {
    errors.report(line, place, std::string(name) + ": " + parsed.status().message());
    return false;
  }
  value = *parsed;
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
  // Columns from the first selector on map to index 0, 1 and so on. Appending relies on the caller
  // having emptied the selectors, or the text of the previous query would stay in front.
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

  bool csv_output() const { return options_.format == TableFormat::csv; }

  // `passed_names`: the names of the columns passed through, each with a
  // comma in front (CSV output only).
  void start(std::string_view passed_names = {}) {
    if (csv_output()) append_query_csv_header(output_.text(), explaining(), passed_names);
  }

  // `passed`: what the row passes through, in the output's form.
  void answer(const Query& query, std::string_view passed = {}) {
    answer_query(store_, query, answer_);
    summary_.count(lookup_outcome(store_, query, answer_.result));
    const std::string* explanation = nullptr;
    if (explaining()) {
      explanation_ = explainer_->explain_in_one_line(query, answer_.result);
      explanation = &explanation_;
    }
    if (csv_output()) {
      append_query_csv_row(output_.text(), query, answer_, explanation, passed);
    } else {
      append_query_json_row(output_.text(), query, answer_, explanation, passed);
    }
    output_.maybe_flush();
  }

  // A row with errors, marked in its place (its errors are reported).
  void answer_error(long line, const std::array<std::string_view, QUERY_COLUMN_COUNT>& given,
                    std::string_view message, std::string_view passed = {}) {
    ++summary_.errors;
    if (csv_output()) {
      append_query_csv_error_row(output_.text(), given, message, explaining(), passed);
    } else {
      append_query_json_error_row(output_.text(), line, message, passed);
    }
    output_.maybe_flush();
  }

  void finish() { output_.finish(); }
  const QuerySummary& summary() const { return summary_; }

 private:
  bool explaining() const { return explainer_ != nullptr; }

  const QueryOptions& options_;
  const RateStore& store_;
  std::unique_ptr<LookupExplainer> explainer_;
  OutputBuffer output_;
  LookupAnswer answer_;
  std::string explanation_;
  QuerySummary summary_;
};

// A column of a rate table that a query does not use, passed over (each
// its own number, so that one named twice is found).
std::optional<std::size_t> rate_column_passed_over(std::string_view name) {
  if (name == STATUS_COLUMN) return QUERY_COLUMN_COUNT + COLUMN_COUNT;
  if (!is_ignored_rate_column(name)) return std::nullopt;
  return QUERY_COLUMN_COUNT + *find_column(name);
}

// Reads the header row as every CSV table's is (formats/csv_header.h) and
// answers the rows. False when the header cannot be read (its errors
// reported), before anything is written.
bool read_csv_queries(InputFile& input, char delimiter, QueryRun& run, RowErrors& errors) {
  CsvStreamReader reader(input, delimiter);
  CsvRowView row;
  if (!reader.next(row)) fail_at(input.name(), 1, 1, "no header row naming the columns");
  if (!row.error.ok()) fail(row.error);
  const ReportError report = [&](const Status& error) { errors.report(error); };

  // The columns a query does not know, other than a rate table's, are
  // passed through to the output, unless the name looks like a mistyped
  // query column.
  CsvHeader header;
  const auto find = [](std::string_view name) -> std::optional<std::size_t> {
    if (const auto column = find_query_column(name)) return column;
    return rate_column_passed_over(name);
  };
  const auto judge = [&](std::string_view name, long line, long column) {
    if (!looks_like_query_column(name)) return true;
    errors.report(line, column,
                  "unknown column " + json_quoted(name) +
                      " (a query has category, code, subcategory, selector1..selector4)");
    return false;
  };
  bool usable = header.read(row, input.name(), delimiter, find, judge, report);
  for (std::size_t c = 0; c < FIRST_SELECTOR_COLUMN; ++c) {
    usable = header.require(c, QUERY_COLUMNS[c], report) && usable;
  }
  if (!usable) return false;
  std::string passed_names;
  for (std::size_t f = 0; f < header.width(); ++f) {
    if (header.column_of(f) != CsvHeader::UNKNOWN) continue;
    passed_names += ',';
    append_csv_field(passed_names, header.name(f));
  }

  const std::string_view no_names;
  run.start(run.csv_output() ? passed_names : no_names);
  Query query;
  std::array<std::string_view, QUERY_COLUMN_COUNT> given{};
  std::string passed;
  // The query's fields as given and the passed-through ones, of the fields
  // the row has.
  const auto gather = [&] {
    given = {};
    passed.clear();
    for (std::size_t f = 0; f < header.width(); ++f) {
      const std::size_t column = header.column_of(f);
      const std::string_view field = f < row.fields.size() ? row.fields[f] : std::string_view();
      if (column < QUERY_COLUMN_COUNT) given[column] = field;
      if (column != CsvHeader::UNKNOWN) continue;
      passed += ',';
      if (run.csv_output()) {
        append_csv_field(passed, field);
      } else {
        append_json_string(passed, header.name(f));
        passed += ':';
        append_json_string(passed, field);
      }
    }
  };
  while (reader.next(row)) {
    errors.begin_row();
    if (!row.error.ok()) {
      errors.report(row.error);
      row.fields.clear();
      gather();
      run.answer_error(row.line, given, errors.row_message(), passed);
      continue;
    }
    // A row that holds nothing is passed over, as in every table.
    if (is_blank_row(row)) continue;
    gather();
    if (const Status problem = row_width_problem(row, header.width(), input.name());
        !problem.ok()) {
      errors.report(problem);
      run.answer_error(row.line, given, errors.row_message(), passed);
      continue;
    }
    query.line = row.line;
    for (std::string& selector : query.selectors) selector.clear();
    bool ok = header.check_unnamed_fields(row, report);
    for (std::size_t f = 0; f < row.fields.size(); ++f) {
      const std::size_t column = header.column_of(f);
      if (column >= QUERY_COLUMN_COUNT) continue;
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
    if (ok) {
      run.answer(query, passed);
    } else {
      run.answer_error(row.line, given, errors.row_message(), passed);
    }
  }
  return true;
}

// The lookups of --key, each CATEGORY,CODE,SUBCATEGORY and up to four
// selectors separated by commas (so a selector given so holds none),
// answered as the rows of a table would be; `errors` names each by its
// number among them.
void read_key_queries(const std::vector<std::string>& keys, QueryRun& run, RowErrors& errors) {
  run.start();
  Query query;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    errors.begin_row();
    const long line = static_cast<long>(k + 1);
    std::array<std::string_view, QUERY_COLUMN_COUNT> given{};
    std::array<long, QUERY_COLUMN_COUNT> columns{};
    const std::string_view key = keys[k];
    std::size_t fields = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = key.find(',', start);
      const std::size_t end = comma == std::string_view::npos ? key.size() : comma;
      if (fields < QUERY_COLUMN_COUNT) {
        given[fields] = key.substr(start, end - start);
        columns[fields] = static_cast<long>(start + 1);
      }
      ++fields;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (fields < FIRST_SELECTOR_COLUMN || fields > QUERY_COLUMN_COUNT) {
      errors.report(line, 1,
                    "a key is CATEGORY,CODE,SUBCATEGORY and up to four selectors, not " +
                        std::to_string(fields) + (fields == 1 ? " field" : " fields"));
      run.answer_error(line, given, errors.row_message());
      continue;
    }
    query.line = line;
    for (std::string& selector : query.selectors) selector.clear();
    std::int32_t* target[] = {&query.category, &query.code, &query.subcategory};
    bool ok = true;
    for (std::size_t c = 0; c < fields; ++c) {
      ok = (c < FIRST_SELECTOR_COLUMN
                ? read_integer(given[c], c, line, columns[c], errors, *target[c])
                : read_selector(given[c], c, line, columns[c], errors, query)) &&
           ok;
    }
    if (ok) {
      run.answer(query);
    } else {
      run.answer_error(line, given, errors.row_message());
    }
  }
}

// A member's value as JSON again, to pass it through.
void append_json_value(std::string& out, const InputCell& cell) {
  switch (cell.source) {
    case CellSource::json_number:
      out.append(cell.text);
      break;
    case CellSource::json_null:
      out += "null";
      break;
    default:
      append_json_string(out, cell.text);
      break;
  }
}

// One JSON Lines object as a query; false after reporting its errors. The
// members a query does not know, other than a rate table's, go to
// `passed` (as JSON members, each with a comma in front).
bool query_of_object(const JsonObjectLine& line, RowErrors& errors, Query& query,
                     std::string& passed) {
  query.line = line.line;
  for (std::string& selector : query.selectors) selector.clear();
  passed.clear();
  std::array<bool, QUERY_COLUMN_COUNT> named{};
  bool ok = true;
  for (const JsonMember& member : line.members) {
    const auto column = find_query_column(member.key);
    if (!column) {
      if (looks_like_query_column(member.key)) {
        errors.report(line.line, member.key_column, "unknown key " + json_quoted(member.key));
        ok = false;
      } else if (!is_ignored_rate_column(member.key) && member.key != "dataset_tag" &&
                 member.key != "unit_system") {
        passed += ',';
        append_json_string(passed, member.key);
        passed += ':';
        append_json_value(passed, member.value);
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

void read_json_queries(InputFile& input, QueryRun& run, RowErrors& errors) {
  run.start();
  JsonLineReader lines(input);
  std::string_view text;
  JsonObjectLine line;
  Query query;
  std::string passed;
  // JSON output passes the unknown members through; CSV output, whose
  // columns are fixed by its header, leaves them out.
  const auto passing = [&]() -> std::string_view {
    if (run.csv_output()) return {};
    return passed;
  };
  const std::array<std::string_view, QUERY_COLUMN_COUNT> none{};
  while (lines.next(text)) {
    errors.begin_row();
    passed.clear();
    if (lines.too_long()) {
      errors.report(lines.line(), 1,
                    "line is longer than " + std::to_string(ROW_BYTES_MOST) +
                        " bytes, the most a row may hold");
      run.answer_error(lines.line(), none, errors.row_message());
      continue;
    }
    try {
      if (!read_json_object_line(text, lines.line(), input.name(), line) ||
          (lines.line() == 1 && is_header_object(line))) {
        continue;  // a blank line, or the header line of a dump
      }
      if (query_of_object(line, errors, query, passed)) {
        run.answer(query, passing());
      } else {
        run.answer_error(lines.line(), none, errors.row_message(), passing());
      }
    } catch (const ToolError& e) {
      // A line that is not a JSON object: its row is marked with the
      // place too.
      errors.report(e.status, e.status.text());
      run.answer_error(lines.line(), none, errors.row_message());
    }
  }
}

}  // namespace

int run_query(const QueryOptions& options) {
  if (options.rate_file == "-" && options.queries == "-" && options.keys.empty()) {
    fail("the rate file and the query table cannot both be standard input (-)");
  }
  refuse_output_over_input(options.output, options.rate_file, "query");
  const bool from_keys = !options.keys.empty();
  if (from_keys && options.queries_named) {
    fail("--key and a query table: give the lookups one way or the other");
  }
  if (!from_keys) refuse_output_over_input(options.output, options.queries, "query");
  // With --key no table is read, standard input included.
  std::optional<InputFile> table;
  if (!from_keys) table.emplace(options.queries);
  const TableFormat from = options.from             ? *options.from
                           : options.queries == "-" ? TableFormat::csv
                                                    : format_of_file_name(options.queries);

  const StoreLoad load = load_store(options.rate_file, options.tag, options.metric, options.mode);
  if (!load.open_error.ok()) fail(load.open_error);
  if (!load.read_error.ok()) fail(load.read_error);
  if (load.result != UNITRATE_LOAD_OK) {
    fail(Status::in_file(
        load.name, load_call_text(options.tag, options.metric, options.mode, load.result) + ": " +
                       load_outcome_text(load, options.metric)));
  }
  std::unique_ptr<LookupExplainer> explainer;
  if (options.explain) explainer = std::make_unique<LookupExplainer>(*load.store);

  QueryRun run(options, *load.store, std::move(explainer));
  const std::string source = from_keys ? std::string("--key") : table->name();
  RowErrors errors(source);
  if (from_keys) {
    read_key_queries(options.keys, run, errors);
  } else if (from == TableFormat::csv) {
    if (!read_csv_queries(*table, options.delimiter, run, errors)) return 2;
  } else {
    read_json_queries(*table, run, errors);
  }
  run.finish();
  if (!options.quiet) {
    print_message(source + ": summary: " + run.summary().text());
  }
  return errors.count() > 0 ? 1 : 0;
}

}  // namespace unitrate::tool
