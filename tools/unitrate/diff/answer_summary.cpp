/*
 * Turns a stream of answer changes into counts, relative changes and a short list of the largest.
 * Each add updates the change's group and the overall total together, then passes both values to
 * add_value, which classes them and offers rises and falls to a bounded heap. finish sorts what
 * was gathered and moves it out, so it comes once, after the last add; spread_of expects percents
 * in the order it leaves them.
 */
#include "diff/answer_summary.h"

#include <algorithm>
#include <cmath>

#include "formats/query_table.h"
#include "store/rate_record.h"

namespace unitrate::tool {

namespace {

// Orders kept changes so that the heap's front is the one to drop first:
// the smallest |percent|, and of equal ones the latest.
bool keeps_before(const std::pair<std::int64_t, TopChange>& a,
                  const std::pair<std::int64_t, TopChange>& b) {
  const double x = std::fabs(a.second.percent);
  const double y = std::fabs(b.second.percent);
  return x != y ? x > y : a.first < b.first;
}

}  // namespace

std::optional<Spread> spread_of(const std::vector<double>& ascending) {
  if (ascending.empty()) return std::nullopt;
  const auto at = [&](double fraction) {
    // For 10, 20, 30, 40 the first quartile has rank 0.25 * 3 = 0.75, which gives 10 + (20 - 10) *
    // 0.75 = 17.5.
    const double rank = fraction * static_cast<double>(ascending.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, ascending.size() - 1);
    const double part = rank - static_cast<double>(below);
    return ascending[below] + (ascending[above] - ascending[below]) * part;
  };
  return Spread{ascending.front(), at(0.25), at(0.5), at(0.75), ascending.back()};
}

void SummaryBuilder::add(const AnswerChange& change) {
  GroupSummary& group = summary_.groups[{
      change.category,
      by_subcategory_ ? std::optional<std::int32_t>(change.subcategory) : std::nullopt}];
  for (GroupSummary* g : {&group, &summary_.all}) {
    switch (change.kind) {
      case AnswerChange::Kind::added:
        ++g->added;
        break;
      case AnswerChange::Kind::removed:
        ++g->removed;
        break;
      case AnswerChange::Kind::changed:
        ++g->changed;
        break;
    }
    // Counted on top of the kind: an answer going from 0 to -1 is both added and newly deleted.
    if (change.after.result == STATUS_DELETED && change.before.result != STATUS_DELETED) {
      ++g->newly_deleted;
    }
  }
  add_value(1, change, group.values[0], summary_.all.values[0]);
  add_value(2, change, group.values[1], summary_.all.values[1]);
  ++seen_;
}

void SummaryBuilder::add_value(int value, const AnswerChange& change, ValueChanges& group,
                               ValueChanges& all) {
  const int flag = value == 1 ? HAS_VALUE1 : HAS_VALUE2;
  const bool was = answer_wrote(change.before, flag);
  const bool is = answer_wrote(change.after, flag);
  const float before = value == 1 ? change.before.value1 : change.before.value2;
  const float after = value == 1 ? change.after.value1 : change.after.value2;
  for (ValueChanges* v : {&group, &all}) {
    if (was && is) {
      // The order of the tests matters: a NaN would otherwise end up among the falls, and 0 to 0
      // must count as unchanged before zero is set apart.
      if (!std::isfinite(before) || !std::isfinite(after)) {
        ++v->not_finite;
      } else if (before == after) {
        ++v->unchanged;
      } else if (before == 0) {
        ++v->from_zero;
      } else {
        ++(after > before ? v->rises : v->falls);
      }
    } else if (is) {
      ++v->appeared;
    } else if (was) {
      ++v->vanished;
    }
  }
  if (!was || !is || !std::isfinite(before) || !std::isfinite(after) || before == after ||
      before == 0) {
    return;
  }
  // Dividing by the magnitude keeps the sign true to the direction: -4 to -2 is +50, a rise.
  // Doubles hold the difference and ratio of two finite floats without overflow.
  const double percent = (static_cast<double>(after) - static_cast<double>(before)) /
                         std::fabs(static_cast<double>(before)) * 100.0;
  group.percents.push_back(percent);
  all.percents.push_back(percent);
  offer_top(value, change, before, after, percent);
}

void SummaryBuilder::offer_top(int value, const AnswerChange& change, float before, float after,
                               double percent) {
  // With no places to fill the heap stays empty, and front() below would have nothing to read.
  if (top_ == 0) return;
  std::pair<std::int64_t, TopChange> entry{seen_, {change, value, before, after, percent}};
  if (heap_.size() < top_) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), keeps_before);
  } else if (keeps_before(entry, heap_.front())) {
    // pop_heap moves the weakest entry to the back, where the new one overwrites it: with two
    // places holding 50 and 20, -30 replaces 20. On a tie with the front the earlier entry stays.
    std::pop_heap(heap_.begin(), heap_.end(), keeps_before);
    heap_.back() = std::move(entry);
    std::push_heap(heap_.begin(), heap_.end(), keeps_before);
  }
}

AnswerSummary SummaryBuilder::finish() {
  for (auto& [key, group] : summary_.groups) {
    for (ValueChanges& v : group.values) std::sort(v.percents.begin(), v.percents.end());
  }
  for (ValueChanges& v : summary_.all.values) std::sort(v.percents.begin(), v.percents.end());
  std::sort(heap_.begin(), heap_.end(), keeps_before);
  summary_.top.clear();
  for (auto& [order, top] : heap_) summary_.top.push_back(std::move(top));
  heap_.clear();
  return std::move(summary_);
}

}  // namespace unitrate::tool
