/*
 * Decides whether a stored record passes the user's selection. The constructor prepares everything
 * once: it trims the selector values, compiles the pattern and notes whether there is any
 * condition at all. matches then tests the cheap list conditions before it runs the pattern over
 * the record's texts.
 */
#include "records/record_filter.h"

#include <algorithm>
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
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// An empty list sets no condition, so every value passes.
template <typename T>
bool any_of(const std::vector<T>& values, const T& value) {
  return values.empty() || std::find(values.begin(), values.end(), value) != values.end();
}

bool any_text(const std::vector<std::string>& values, std::string_view text) {
  return values.empty() ||
         std::any_of(values.begin(), values.end(), [&](const std::string& v) { return v == text; });
}

}  // namespace

RecordFilter::RecordFilter(RecordFilterOptions options) : options_(std::move(options)) {
  for (auto& values : options_.selectors) {
    // A value of blanks alone becomes an empty text but stays in the list, so it selects records
    // whose selector is empty.
    for (std::string& value : values) value = std::string(trim_blanks(value));
  }
  if (!options_.pattern.empty()) {
#if UNITRATE_TOOL_HAS_RE2
    RE2::Options re2_options;
    // Keeps RE2 from logging a bad pattern itself; the message goes out through fail.
    re2_options.set_log_errors(false);
    pattern_ = std::make_unique<re2::RE2>(options_.pattern, re2_options);
    if (!pattern_->ok()) {
      fail("--grep " + json_quoted(options_.pattern) + ": " + pattern_->error());
    }
#else
    fail("--grep: this build of unitrate has no regular expressions (it was built without RE2)");
#endif
  }
  // Worked out last, because it depends on pattern_.
  empty_ = options_.categories.empty() && options_.codes.empty() &&
           options_.subcategories.empty() && options_.statuses.empty() && !pattern_ &&
           std::all_of(options_.selectors.begin(), options_.selectors.end(),
                       [](const auto& values) { return values.empty(); });
}

// Defined here, where RE2 is a complete type; the header only declares it, and unique_ptr's
// deleter needs the full class.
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
  if (!pattern_) return true;
  bool found = false;
#if UNITRATE_TOOL_HAS_RE2
  // PartialMatch finds the pattern anywhere in a text. After the first hit the remaining texts are
  // visited but no longer searched.
  for_each_text_field(r, [&](std::string_view text) {
    found = found || RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pattern_);
  });
#endif
  return found;
}

}  // namespace unitrate::tool
