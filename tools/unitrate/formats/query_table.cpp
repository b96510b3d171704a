/*
 * Runs one query against a rate store and writes the query and its answer as a row of CSV or JSON
 * Lines. answer_query fills a LookupAnswer; the row writers then go by the flag bits in its
 * result, so an output that the lookup did not write comes out empty or null whatever its buffer
 * holds. CSV answer rows are written through a bare pointer into space reserved for their greatest
 * length, so the bounds computed here must cover each byte put there. JSON rows and error rows are
 * appended piece by piece and need no bound.
 */
#include "formats/query_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "formats/csv_writer.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/reserved_text.h"
#include "lookup/lookup_rate.h"
#include "records/record_columns.h"

namespace unitrate::tool {

namespace {

// "-2147483648" is the longest.
constexpr std::size_t INTEGER_TEXT_MOST = 11;

// Sixteen bytes hold the longest int32, so the conversion cannot fail and its error code is not
// looked at. std::to_chars writes no NUL, hence the append by range.
void append_integer(std::string& out, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The caller must have INTEGER_TEXT_MOST bytes free at `at`; the return value is where the next
// piece goes.
char* write_integer(char* at, std::int32_t value) {
  return std::to_chars(at, at + INTEGER_TEXT_MOST, value).ptr;
}

// The sign is tested first because a negative result has high bits set that would pass for flags:
// -1 has all of them.
bool written(const LookupAnswer& answer, int flag) {
  return answer.result > 0 && (answer.result & flag) != 0;
}

// A result text as written: the buffer up to its NUL.
std::string_view written_text(const char* buffer, std::size_t size) {
  // The search stops at the buffer's size, so a text that fills it without a NUL is taken whole
  // instead of being read past its end.
  const void* nul = std::memchr(buffer, '\0', size);
  return {buffer,
          nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : size};
}

// An infinity becomes a quoted word such as "-inf", which parse_value can read once the quotes are
// off.
void append_json_value(std::string& out, float value) {
  if (std::isfinite(value)) {
    append_value(out, value);
  } else {
    append_json_string(out, format_value(value));  // no JSON number for these
  }
}

// The five fields of an answer, at most ANSWER_CSV_MOST bytes.
constexpr std::size_t ANSWER_CSV_MOST =
    INTEGER_TEXT_MOST + csv_field_most(sizeof LookupAnswer::text) +
    csv_field_most(sizeof LookupAnswer::code) + 2 * VALUE_TEXT_MOST + 4;

// The commas are written whether or not an output was, so there are five fields in every case: a
// result of 0 with no outputs gives "0,,,,". Those are the 4 bytes added at the end of
// ANSWER_CSV_MOST.
char* write_answer_csv(char* at, const LookupAnswer& answer) {
  at = write_integer(at, answer.result);
  *at++ = ',';
  if (written(answer, UNITRATE_HAS_RESULT_TEXT)) at = write_csv_field(at, answer_text(answer));
  *at++ = ',';
  if (written(answer, UNITRATE_HAS_RESULT_CODE)) at = write_csv_field(at, answer_code(answer));
  *at++ = ',';
  if (written(answer, UNITRATE_HAS_VALUE1)) at = write_value(at, answer.value1);
  *at++ = ',';
  if (written(answer, UNITRATE_HAS_VALUE2)) at = write_value(at, answer.value2);
  return at;
}

// The greatest length of a query's CSV row.
std::size_t csv_row_most(const Query& query, const std::string* explanation) {
  // Each integer and each selector is counted with one comma, which also covers the comma before
  // the answer: two between the integers, four before the selectors and one before the answer make
  // 3 + 4. The last 1 is the newline. Text passed through is not included; the caller adds its
  // size.
  std::size_t most = 3 * (INTEGER_TEXT_MOST + 1) + ANSWER_CSV_MOST + 1;
  for (const std::string& selector : query.selectors) most += csv_field_most(selector.size()) + 1;
  if (explanation != nullptr) most += csv_field_most(explanation->size()) + 1;
  return most;
}

}  // namespace

// The names are compared exactly, case included. The position found follows the order of
// QUERY_COLUMNS, so "selector1" gives 3, which is FIRST_SELECTOR_COLUMN.
std::optional<std::size_t> find_query_column(std::string_view name) {
  for (std::size_t i = 0; i < QUERY_COLUMNS.size(); ++i) {
    if (QUERY_COLUMNS[i] == name) return i;
  }
  return std::nullopt;
}

// False has two meanings here: the name is one of the query's own columns, or neither table knows
// it. A caller that refuses unknown columns has to ask find_query_column as well.
bool is_ignored_rate_column(std::string_view name) {
  return name == STATUS_COLUMN || (find_column(name) && !find_query_column(name));
}

// Nothing in `answer` is cleared beforehand, so when one is used again for the next query, only
// the flags in the new result tell which outputs belong to it.
void answer_query(const RateStore& store, const Query& query, LookupAnswer& answer) {
  const auto& s = query.selectors;
  answer.result = lookup_rate(store, query.category, query.code, query.subcategory, s[0].c_str(),
                              s[1].c_str(), s[2].c_str(), s[3].c_str(), answer.text, answer.code,
                              &answer.value1, &answer.value2);
}

// `out` grows by the whole bound at once and is cut back to the end of the writing when `space` is
// destroyed.
void append_answer_csv(std::string& out, const LookupAnswer& answer) {
  ReservedText space(out, ANSWER_CSV_MOST);
  space.end(write_answer_csv(space.begin(), answer));
}

// There are no braces and no outer commas, so that a caller can set the members inside its own
// object. A text that was written but is empty stays distinct from one that was not, which is
// null.
void append_answer_json(std::string& out, const LookupAnswer& answer) {
  out += "\"result\":";
  append_integer(out, answer.result);
  out += ",\"out_text\":";
  if (written(answer, UNITRATE_HAS_RESULT_TEXT)) {
    append_json_text(out, answer_text(answer));
  } else {
    out += "null";
  }
  out += ",\"out_code\":";
  if (written(answer, UNITRATE_HAS_RESULT_CODE)) {
    append_json_text(out, answer_code(answer));
  } else {
    out += "null";
  }
  out += ",\"out_value1\":";
  if (written(answer, UNITRATE_HAS_VALUE1)) {
    append_json_value(out, answer.value1);
  } else {
    out += "null";
  }
  out += ",\"out_value2\":";
  if (written(answer, UNITRATE_HAS_VALUE2)) {
    append_json_value(out, answer.value2);
  } else {
    out += "null";
  }
}

bool answer_wrote(const LookupAnswer& answer, int flag) { return written(answer, flag); }

// The view points into `answer` and must not outlive it. The flag is not checked here, so ask
// answer_wrote first.
std::string_view answer_text(const LookupAnswer& answer) {
  return written_text(answer.text, sizeof answer.text);
}

std::string_view answer_code(const LookupAnswer& answer) {
  return written_text(answer.code, sizeof answer.code);
}

// The names must keep the order in which append_query_csv_row writes its fields. `passed` brings
// its own leading comma, so none is added before it.
void append_query_csv_header(std::string& out, bool with_explanation, std::string_view passed) {
  for (const std::string_view name : QUERY_COLUMNS) {
    out.append(name);
    out += ',';
  }
  out += "result,out_text,out_code,out_value1,out_value2";
  if (with_explanation) out += ",explanation";
  out.append(passed);
  out += '\n';
}

void append_query_csv_row(std::string& out, const Query& query, const LookupAnswer& answer,
                          const std::string* explanation, std::string_view passed) {
  // Reserving may move the string's storage, so neither `passed` nor the explanation may point
  // into `out`.
  ReservedText space(out, csv_row_most(query, explanation) + passed.size());
  char* at = space.begin();
  at = write_integer(at, query.category);
  *at++ = ',';
  at = write_integer(at, query.code);
  *at++ = ',';
  at = write_integer(at, query.subcategory);
  for (const std::string& selector : query.selectors) {
    *at++ = ',';
    at = write_csv_field(at, selector);
  }
  *at++ = ',';
  at = write_answer_csv(at, answer);
  // A null pointer means that the table has no explanation column; an empty explanation still
  // takes its field, or the row would be narrower than the header.
  if (explanation != nullptr) {
    *at++ = ',';
    at = write_csv_field(at, *explanation);
  }
  at = std::copy(passed.begin(), passed.end(), at);
  *at++ = '\n';
  space.end(at);
}

void append_query_csv_error_row(std::string& out,
                                const std::array<std::string_view, QUERY_COLUMN_COUNT>& given,
                                std::string_view message, bool with_explanation,
                                std::string_view passed) {
  for (const std::string_view field : given) {
    append_csv_field(out, field);
    out += ',';
  }
  // "error" stands in the result field, and its four commas open the four empty outputs, which
  // keeps the row as wide as an answered one.
  out += "error,,,,";
  if (with_explanation) {
    out += ',';
    append_csv_field(out, message);
  }
  out.append(passed);
  out += '\n';
}

// The query's own fields are not repeated, so the line number is what leads back to the input.
void append_query_json_error_row(std::string& out, long line, std::string_view message,
                                 std::string_view passed) {
  out += "{\"line\":";
  out += std::to_string(line);
  out += ",\"error\":";
  append_json_string(out, message);
  out.append(passed);
  out += "}\n";
}

void append_query_json_row(std::string& out, const Query& query, const LookupAnswer& answer,
                           const std::string* explanation, std::string_view passed) {
  out += "{\"category\":";
  append_integer(out, query.category);
  out += ",\"code\":";
  append_integer(out, query.code);
  out += ",\"subcategory\":";
  append_integer(out, query.subcategory);
  // The keys come from the shared column list: selector 0 takes entry 3 and selector 3 takes entry
  // 6, the last of the seven.
  for (std::size_t i = 0; i < query.selectors.size(); ++i) {
    out += ",\"";
    out.append(QUERY_COLUMNS[FIRST_SELECTOR_COLUMN + i]);
    out += "\":";
    append_json_text(out, query.selectors[i]);
  }
  out += ',';
  append_answer_json(out, answer);
  // A null pointer leaves the key out altogether, while an empty explanation keeps it with the
  // value null.
  if (explanation != nullptr) {
    out += ",\"explanation\":";
    if (explanation->empty()) {
      out += "null";  // a plain hit
    } else {
      append_json_string(out, *explanation);
    }
  }
  out.append(passed);
  out += "}\n";
}

}  // namespace unitrate::tool
