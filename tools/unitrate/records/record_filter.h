#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/rate_record.h"

namespace re2 {
class RE2;
}

namespace unitrate::tool {

// Which records dump writes. Each list is "any of" (a record passes when
// its field equals one of the values; an empty list lets every record
// pass); the record must pass every list. Texts compare exactly, after
// trimming the given value as the library trims the stored one. The
// pattern, when there is one, must match a part of at least one of the
// record's eight texts (RE2 syntax, texts read as UTF-8). Each condition,
// "FIELD OP NUMBER" (value1 > 1000, code >= 4000), must hold: FIELD is
// category, code, subcategory, status, value1 or value2, OP one of <, <=,
// >, >=, = and !=; an absent value (-999) meets no condition.
struct RecordFilterOptions {
  std::vector<std::int32_t> categories;
  std::vector<std::int32_t> codes;
  std::vector<std::int32_t> subcategories;
  std::array<std::vector<std::string>, 4> selectors;
  std::vector<std::int32_t> statuses;
  std::string pattern;  // empty: none
  std::vector<std::string> conditions;
};

// One condition, parsed.
struct NumberCondition {
  enum class Field { category, code, subcategory, status, value1, value2 };
  enum class Op { less, less_or_equal, greater, greater_or_equal, equal, not_equal };
  Field field = Field::category;
  Op op = Op::equal;
  double number = 0;
};

// Fails, naming what is accepted, for a text that is no condition.
NumberCondition parse_condition(const std::string& text);
bool meets(const RateRecord& record, const NumberCondition& condition);

class RecordFilter {
 public:
  // Fails with the pattern's error if it is not a valid expression.
  explicit RecordFilter(RecordFilterOptions options);
  ~RecordFilter();
  RecordFilter(const RecordFilter&) = delete;
  RecordFilter& operator=(const RecordFilter&) = delete;

  bool empty() const { return empty_; }
  bool matches(const RateRecord& record) const;

 private:
  RecordFilterOptions options_;
  std::unique_ptr<re2::RE2> pattern_;
  std::vector<NumberCondition> conditions_;
  bool empty_ = true;
};

}  // namespace unitrate::tool
