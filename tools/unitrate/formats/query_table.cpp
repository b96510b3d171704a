#include "formats/query_table.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "formats/csv_writer.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "records/record_columns.h"

namespace unitrate::tool {

namespace {

void append_integer(std::string& out, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

bool written(const LookupAnswer& answer, int flag) {
  return answer.result > 0 && (answer.result & flag) != 0;
}

// A result text as written: the buffer up to its NUL.
std::string_view written_text(const char* buffer, std::size_t size) {
  const void* nul = std::memchr(buffer, '\0', size);
  return {buffer, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer)
                                 : size};
}

void append_json_value(std::string& out, float value) {
  if (std::isfinite(value)) {
    append_value(out, value);
  } else {
    append_json_string(out, format_value(value));  // no JSON number for these
  }
}

}  // namespace

std::optional<std::size_t> find_query_column(std::string_view name) {
  for (std::size_t i = 0; i < QUERY_COLUMNS.size(); ++i) {
    if (QUERY_COLUMNS[i] == name) return i;
  }
  return std::nullopt;
}

bool is_ignored_rate_column(std::string_view name) {
  return name == STATUS_COLUMN || (find_column(name) && !find_query_column(name));
}

void answer_query(const Query& query, LookupAnswer& answer) {
  const auto& s = query.selectors;
  answer.result = get_unit_rate_data(query.category, query.code, query.subcategory, s[0].c_str(),
                                     s[1].c_str(), s[2].c_str(), s[3].c_str(), answer.text,
                                     answer.code, &answer.value1, &answer.value2);
}

void append_answer_csv(std::string& out, const LookupAnswer& answer) {
  append_integer(out, answer.result);
  out += ',';
  if (written(answer, UNITRATE_HAS_RESULT_TEXT)) append_csv_field(out, answer_text(answer));
  out += ',';
  if (written(answer, UNITRATE_HAS_RESULT_CODE)) append_csv_field(out, answer_code(answer));
  out += ',';
  if (written(answer, UNITRATE_HAS_VALUE1)) append_value(out, answer.value1);
  out += ',';
  if (written(answer, UNITRATE_HAS_VALUE2)) append_value(out, answer.value2);
}

void append_answer_json(std::string& out, const LookupAnswer& answer) {
  out += "\"result\":";
  append_integer(out, answer.result);
  out += ",\"out_text\":";
  if (written(answer, UNITRATE_HAS_RESULT_TEXT)) {
    append_json_string(out, answer_text(answer));
  } else {
    out += "null";
  }
  out += ",\"out_code\":";
  if (written(answer, UNITRATE_HAS_RESULT_CODE)) {
    append_json_string(out, answer_code(answer));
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

std::string_view answer_text(const LookupAnswer& answer) {
  return written_text(answer.text, sizeof answer.text);
}

std::string_view answer_code(const LookupAnswer& answer) {
  return written_text(answer.code, sizeof answer.code);
}

void append_query_csv_header(std::string& out, bool with_explanation) {
  for (const std::string_view name : QUERY_COLUMNS) {
    out.append(name);
    out += ',';
  }
  out += "result,out_text,out_code,out_value1,out_value2";
  if (with_explanation) out += ",explanation";
  out += '\n';
}

void append_query_csv_row(std::string& out, const Query& query, const LookupAnswer& answer,
                          const std::string* explanation) {
  append_integer(out, query.category);
  out += ',';
  append_integer(out, query.code);
  out += ',';
  append_integer(out, query.subcategory);
  for (const std::string& selector : query.selectors) {
    out += ',';
    append_csv_field(out, selector);
  }
  out += ',';
  append_answer_csv(out, answer);
  if (explanation != nullptr) {
    out += ',';
    append_csv_field(out, *explanation);
  }
  out += '\n';
}

void append_query_json_row(std::string& out, const Query& query, const LookupAnswer& answer,
                           const std::string* explanation) {
  out += "{\"category\":";
  append_integer(out, query.category);
  out += ",\"code\":";
  append_integer(out, query.code);
  out += ",\"subcategory\":";
  append_integer(out, query.subcategory);
  for (std::size_t i = 0; i < query.selectors.size(); ++i) {
    out += ",\"";
    out.append(QUERY_COLUMNS[FIRST_SELECTOR_COLUMN + i]);
    out += "\":";
    append_json_string(out, query.selectors[i]);
  }
  out += ',';
  append_answer_json(out, answer);
  if (explanation != nullptr) {
    out += ",\"explanation\":";
    if (explanation->empty()) {
      out += "null";  // a plain hit
    } else {
      append_json_string(out, *explanation);
    }
  }
  out += "}\n";
}

}  // namespace unitrate::tool
