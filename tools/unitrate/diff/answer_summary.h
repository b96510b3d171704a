#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "diff/answer_changes.h"

namespace unitrate::tool {

// How the answers' value1 (or value2) changed, over the changes of a group.
// Only a value that the result says is written counts.
struct ValueChanges {
  std::int64_t rises = 0;       // written before and now, both finite, larger now
  std::int64_t falls = 0;       // ..., smaller now
  std::int64_t unchanged = 0;   // the same value (another output changed)
  std::int64_t from_zero = 0;   // 0 before, another value now: no relative change
  std::int64_t appeared = 0;    // written now, not before
  std::int64_t vanished = 0;    // written before, not now
  std::int64_t not_finite = 0;  // an infinity or a NaN before or now
  // The relative changes of the rises and falls, (new - old) / |old| in
  // percent, ascending once the summary is finished.
  std::vector<double> percents;
};

// The quartiles and extremes of ascending values (linear between the
// nearest ranks); none of an empty list.
struct Spread {
  double min = 0;
  double q1 = 0;
  double median = 0;
  double q3 = 0;
  double max = 0;
};
std::optional<Spread> spread_of(const std::vector<double>& ascending);

// The changes of one category (and subcategory, when asked by them).
struct GroupSummary {
  std::int64_t added = 0;
  std::int64_t removed = 0;
  std::int64_t changed = 0;
  std::int64_t newly_deleted = 0;  // of those, now a deletion marker (result -1)
  std::array<ValueChanges, 2> values;
};

// One of the largest relative changes of a value.
struct TopChange {
  AnswerChange change;
  int value = 1;  // value1 or value2
  float before = 0;
  float after = 0;
  double percent = 0;
};

struct AnswerSummary {
  // By (category, subcategory); the subcategory is absent unless asked.
  std::map<std::pair<std::int32_t, std::optional<std::int32_t>>, GroupSummary> groups;
  GroupSummary all;
  std::vector<TopChange> top;  // the largest by |percent|, largest first
};

// Gathers diff's changes into a summary: feed it every change in diff's
// order, then finish.
class SummaryBuilder {
 public:
  SummaryBuilder(bool by_subcategory, std::size_t top)
      : by_subcategory_(by_subcategory), top_(top) {}
  void add(const AnswerChange& change);
  AnswerSummary finish();

 private:
  void add_value(int value, const AnswerChange& change, ValueChanges& group, ValueChanges& all);
  void offer_top(int value, const AnswerChange& change, float before, float after, double percent);

  bool by_subcategory_;
  std::size_t top_;
  std::int64_t seen_ = 0;
  AnswerSummary summary_;
  // The top changes so far with the order they came in, as a heap whose
  // front is the smallest kept.
  std::vector<std::pair<std::int64_t, TopChange>> heap_;
};

}  // namespace unitrate::tool
