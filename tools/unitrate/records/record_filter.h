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
// record's eight texts (RE2 syntax, texts read as UTF-8).
struct RecordFilterOptions {
  std::vector<std::int32_t> categories;
  std::vector<std::int32_t> codes;
  std::vector<std::int32_t> subcategories;
  std::array<std::vector<std::string>, 4> selectors;
  std::vector<std::int32_t> statuses;
  std::string pattern;  // empty: none
};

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
  bool empty_ = true;
};

}  // namespace unitrate::tool
