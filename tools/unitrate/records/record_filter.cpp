/*
 * Decides whether a record passes a set of choices: lists of accepted numbers and texts, numeric
 * conditions and a regular expression. The constructor does the work that need not be repeated per
 * record: it trims the selectors, compiles the pattern, parses the conditions and notes whether
 * anything was chosen at all, throwing through `fail` on a bad pattern or condition. `matches`
 * then only reads this state, going from the lists to the conditions to the pattern and leaving at
 * the first that the record does not pass.
 */
#include "records/record_filter.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#if UNITRATE_TOOL_HAS_RE2
#  include <re2/re2.h>
#else
// Never made in a build without RE2; complete for the unique_ptr's deleter.
namespace re2 {
class RE2 {};
}  // namespace re2
#endif

#include "formats/json_text.h"
#include "ratefile/rate_file_format.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

template <typename T>
bool any_of(const std::vector<T>& values, const T& value) {
  return values.empty() || std::find(values.begin(), values.end(), value) != values.end();
}

bool any_text(const std::vector<std::string>& values, std::string_view text) {
  return values.empty() ||
         std::any_of(values.begin(), values.end(), [&](const std::string& v) { return v == text; });
}

// Names are compared whole, so the order here is free, unlike in OPS. A new field also needs a
// case in `meets` and a place in the refusal text of `parse_condition`.
constexpr std::array<std::pair<std::string_view, NumberCondition::Field>, 6> FIELDS = {{
    {"category", NumberCondition::Field::category},
    {"code", NumberCondition::Field::code},
    {"subcategory", NumberCondition::Field::subcategory},
    {"status", NumberCondition::Field::status},
    {"value1", NumberCondition::Field::value1},
    {"value2", NumberCondition::Field::value2},
}};

// Longer operators first, so that "<=" is not read as "<".
constexpr std::array<std::pair<std::string_view, NumberCondition::Op>, 7> OPS = {{
    {"<=", NumberCondition::Op::less_or_equal},
    {">=", NumberCondition::Op::greater_or_equal},
    {"!=", NumberCondition::Op::not_equal},
    {"==", NumberCondition::Op::equal},
    {"<", NumberCondition::Op::less},
    {">", NumberCondition::Op::greater},
    {"=", NumberCondition::Op::equal},
}};

}  // namespace

// Cuts the text from the left into name, operator and number. "value1>=1000" gives the name
// "value1" (6 bytes), leaves ">=1000", takes ">=" and then reads "1000"; blanks between the parts
// may be there or not.
NumberCondition parse_condition(const std::string& text) {
  // The return type only lets the callers write `return refuse(...)`; `fail` throws before
  // anything is returned.
  const auto refuse = [&](const std::string& why) -> NumberCondition {
    fail("--where " + json_quoted(text) + ": " + why +
         "; a condition is FIELD OP NUMBER, with FIELD one of category, code, subcategory, "
         "status, value1, value2 and OP one of <, <=, >, >=, =, != (value1 > 1000)");
  };
  std::string_view rest = trim_blanks(text);
  NumberCondition condition;
  std::size_t name_end = 0;
  while (name_end < rest.size() && rest[name_end] != ' ' && rest[name_end] != '\t' &&
         std::string_view("<>=!").find(rest[name_end]) == std::string_view::npos) {
    ++name_end;
  }
  const std::string_view name = rest.substr(0, name_end);
  const auto field = std::find_if(FIELDS.begin(), FIELDS.end(),
                                  [&](const auto& entry) { return entry.first == name; });
  if (field == FIELDS.end()) return refuse("no field " + json_quoted(name));
  condition.field = field->second;
  rest = trim_blanks(rest.substr(name_end));
  const auto op = std::find_if(OPS.begin(), OPS.end(),
                               [&](const auto& entry) { return rest.starts_with(entry.first); });
  if (op == OPS.end()) return refuse("no comparison after " + std::string(name));
  condition.op = op->second;
  const std::string number(trim_blanks(rest.substr(op->first.size())));
  std::size_t used = 0;
  try {
    condition.number = std::stod(number, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // std::stod stops at the first character it cannot use, so "1000x" gives a `used` of 4 against a
  // size of 5 and is refused. A throw leaves `used` at 0, which differs from the size of every
  // text but an empty one, hence the separate test for empty.
  if (number.empty() || used != number.size()) {
    return refuse(json_quoted(number) + " is not a number");
  }
  return condition;
}

bool meets(const RateRecord& record, const NumberCondition& condition) {
  double value = 0;
  switch (condition.field) {
    case NumberCondition::Field::category:
      value = record.category;
      break;
    case NumberCondition::Field::code:
      value = record.code;
      break;
    case NumberCondition::Field::subcategory:
      value = record.subcategory;
      break;
    case NumberCondition::Field::status:
      value = record.status;
      break;
    case NumberCondition::Field::value1:
    case NumberCondition::Field::value2: {
      const float real =
          condition.field == NumberCondition::Field::value1 ? record.value1 : record.value2;
      // Tested before the comparison: taken as a plain number, -999 would meet "value1 < 1000" and
      // "value1 != 0".
      if (real == ABSENT_VALUE) return false;  // an absent value meets nothing
      // The float widens to double without rounding: a stored 1000 equals 1000, but a stored 0.1
      // becomes about 0.1000000015 and does not equal the double 0.1.
      value = real;
      break;
    }
  }
  switch (condition.op) {
    case NumberCondition::Op::less:
      return value < condition.number;
    case NumberCondition::Op::less_or_equal:
      return value <= condition.number;
    case NumberCondition::Op::greater:
      return value > condition.number;
    case NumberCondition::Op::greater_or_equal:
      return value >= condition.number;
    case NumberCondition::Op::equal:
      return value == condition.number;
    case NumberCondition::Op::not_equal:
      return value != condition.number;
  }
  return false;
}

RecordFilter::RecordFilter(RecordFilterOptions options) : options_(std::move(options)) {
  for (auto& values : options_.selectors) {
    for (std::string& value : values) value = std::string(trim_blanks(value));
  }
  if (!options_.pattern.empty()) {
#if UNITRATE_TOOL_HAS_RE2
    RE2::Options re2_options;
    re2_options.set_log_errors(false);
    pattern_ = std::make_unique<re2::RE2>(options_.pattern, re2_options);
    if (!pattern_->ok()) {
      fail("--grep " + json_quoted(options_.pattern) + ": " + pattern_->error());
    }
#else
    fail("--grep: this build of unitrate has no regular expressions (it was built without RE2)");
#endif
  }
  for (const std::string& text : options_.conditions) conditions_.push_back(parse_condition(text));
  // Comes last, as it reads `conditions_` and `pattern_`, which the steps above fill. A new kind
  // of choice must be added here too, or `matches` would let every record pass when that choice is
  // the only one given.
  empty_ = conditions_.empty() && options_.categories.empty() && options_.codes.empty() &&
           options_.subcategories.empty() && options_.statuses.empty() && !pattern_ &&
           std::all_of(options_.selectors.begin(), options_.selectors.end(),
                       [](const auto& values) { return values.empty(); });
}

// Defined here because the header only declares re2::RE2, and the unique_ptr needs the complete
// type to delete it.
RecordFilter::~RecordFilter() = default;

bool RecordFilter::matches(const RateRecord& r) const {
  if (empty_) return true;
  if (!any_of(options_.categories, r.category) || !any_of(options_.codes, r.code) ||
      !any_of(options_.subcategories, r.subcategory) || !any_of(options_.statuses, r.status) ||
      !any_text(options_.selectors[0], r.selector1.view()) ||
      !any_text(options_.selectors[1], r.selector2.view()) ||
      !any_text(options_.selectors[2], r.selector3.view()) ||
      !any_text(options_.selectors[3], r.selector4.view())) {
    return false;
  }
  for (const NumberCondition& condition : conditions_) {
    if (!meets(r, condition)) return false;
  }
  if (!pattern_) return true;
  bool found = false;
#if UNITRATE_TOOL_HAS_RE2
  for_each_text_field(r, [&](std::string_view text) {
    // Once one text has matched, `found ||` skips the search in the others; the callback returns
    // nothing, so it cannot end the walk itself.
    found = found || RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pattern_);
  });
#endif
  return found;
}

}  // namespace unitrate::tool
