#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unitrate.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

// The columns of a query table, in the order of get_unit_rate_data's
// arguments; a query's output row repeats them and adds the lookup's
// result and outputs.
inline constexpr std::size_t QUERY_COLUMN_COUNT = 7;
inline constexpr std::array<std::string_view, QUERY_COLUMN_COUNT> QUERY_COLUMNS = {
    "category", "code", "subcategory", "selector1", "selector2", "selector3", "selector4"};
inline constexpr std::size_t FIRST_SELECTOR_COLUMN = 3;

// The position of a query column named `name`, if any.
std::optional<std::size_t> find_query_column(std::string_view name);

// Whether `name` is a column of a rate table (as dump writes it) that a
// query does not use: a dump can be queried as it is.
bool is_ignored_rate_column(std::string_view name);

// One query: the three integers and the four selectors as given, before
// the lookup trims them (each its own string, so that it ends with a NUL).
struct Query {
  long line = 0;
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
  std::array<std::string, 4> selectors;
};

// What one lookup returned and wrote, as get_unit_rate_data would.
struct LookupAnswer {
  int result = 0;
  char text[UNITRATE_TEXT_BUFFER_SIZE] = {};
  char code[UNITRATE_CODE_BUFFER_SIZE] = {};
  float value1 = 0;
  float value2 = 0;
};

// Looks the query up in `store` with the lookup that get_unit_rate_data
// runs (lookup_rate).
void answer_query(const RateStore& store, const Query& query, LookupAnswer& answer);

// The output table: the query's columns, "result", then "out_text",
// "out_code", "out_value1" and "out_value2", empty (CSV) or null (JSON)
// where the result says the output was not written; the texts as written,
// padding included. With an explanation, also "explanation".
// `passed` is what the row passes through from the input's other columns,
// written as it is before the row ends: CSV fields each with a comma in
// front, or JSON members each with a comma in front.
void append_query_csv_header(std::string& out, bool with_explanation, std::string_view passed = {});
void append_query_csv_row(std::string& out, const Query& query, const LookupAnswer& answer,
                          const std::string* explanation, std::string_view passed = {});
void append_query_json_row(std::string& out, const Query& query, const LookupAnswer& answer,
                           const std::string* explanation, std::string_view passed = {});

// A row that could not be asked, in its place: CSV, the query's fields as
// given, "error" as its result, the outputs empty, and the message as its
// explanation when there is that column; JSON, {"line":N,"error":MESSAGE}.
void append_query_csv_error_row(std::string& out,
                                const std::array<std::string_view, QUERY_COLUMN_COUNT>& given,
                                std::string_view message, bool with_explanation,
                                std::string_view passed = {});
void append_query_json_error_row(std::string& out, long line, std::string_view message,
                                 std::string_view passed = {});

// The answer's part of a row: the five CSV fields "result" to
// "out_value2" (separated by commas, none before or after), or the five
// JSON members (separated by commas, no braces).
void append_answer_csv(std::string& out, const LookupAnswer& answer);
void append_answer_json(std::string& out, const LookupAnswer& answer);

// Whether the answer's result says that the output of `flag` was written,
// and a written result text (or code) without its NUL.
bool answer_wrote(const LookupAnswer& answer, int flag);
std::string_view answer_text(const LookupAnswer& answer);
std::string_view answer_code(const LookupAnswer& answer);

}  // namespace unitrate::tool
