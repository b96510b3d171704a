#include "diff/record_changes.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/record_fields.h"
#include "store/rate_key.h"
#include "store/store_reading.h"

namespace unitrate::tool {

namespace {

struct Filed {
  RateKey key;
  std::uint32_t position;
  bool operator<(const Filed& other) const {
    return std::tie(key, position) < std::tie(other.key, other.position);
  }
};

// The keys and positions of a store's records, by key and then in filing
// order: 16 bytes a record.
std::vector<Filed> filed_by_key(const RateStore& store) {
  std::vector<Filed> filed;
  filed.reserve(filed_record_count(store));
  for_each_filed_record(store, [&](std::size_t position, const RateRecord& r) {
    filed.push_back(
        {make_rate_key(r.category, r.subcategory, r.code), static_cast<std::uint32_t>(position)});
  });
  std::sort(filed.begin(), filed.end());
  return filed;
}

struct Listed {
  std::uint32_t position;
  RateRecord record;
};

// Indices into a list, ordered by their records' fields and then by
// their place: equal records side by side, in the order they are filed.
std::vector<std::uint32_t> by_fields(const std::vector<Listed>& list, std::size_t from,
                                     std::size_t to) {
  std::vector<std::uint32_t> order;
  order.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) order.push_back(static_cast<std::uint32_t>(i));
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const std::strong_ordering fields = compare_fields(list[x].record, list[y].record);
    return std::is_neq(fields) ? std::is_lt(fields) : x < y;
  });
  return order;
}

// The records of a[from_a, to_a) and b[from_b, to_b) that are equal, in
// groups: the places of one group's records in each list, in filing order.
struct EqualGroups {
  std::vector<std::uint32_t> in_a;
  std::vector<std::uint32_t> in_b;
  struct Group {
    std::size_t a_from, a_to, b_from, b_to;  // into in_a and in_b
  };
  std::vector<Group> groups;

  std::span<const std::uint32_t> a_of(const Group& g) const {
    return std::span(in_a).subspan(g.a_from, g.a_to - g.a_from);
  }
  std::span<const std::uint32_t> b_of(const Group& g) const {
    return std::span(in_b).subspan(g.b_from, g.b_to - g.b_from);
  }
};

EqualGroups equal_groups(const std::vector<Listed>& a, std::size_t from_a, std::size_t to_a,
                         const std::vector<Listed>& b, std::size_t from_b, std::size_t to_b) {
  EqualGroups equal{by_fields(a, from_a, to_a), by_fields(b, from_b, to_b), {}};
  const std::vector<std::uint32_t>& in_a = equal.in_a;
  const std::vector<std::uint32_t>& in_b = equal.in_b;
  std::size_t x = 0;
  std::size_t y = 0;
  while (x < in_a.size() && y < in_b.size()) {
    const std::strong_ordering order = compare_fields(a[in_a[x]].record, b[in_b[y]].record);
    if (std::is_lt(order)) {
      ++x;
    } else if (std::is_gt(order)) {
      ++y;
    } else {
      std::size_t x_end = x + 1;
      std::size_t y_end = y + 1;
      while (x_end < in_a.size() && same_fields(a[in_a[x_end]].record, a[in_a[x]].record)) {
        ++x_end;
      }
      while (y_end < in_b.size() && same_fields(b[in_b[y_end]].record, b[in_b[y]].record)) {
        ++y_end;
      }
      equal.groups.push_back({x, x_end, y, y_end});
      x = x_end;
      y = y_end;
    }
  }
  return equal;
}

// The records of a list pair that stay in order: a longest common
// subsequence of the equal records, found from the pairs of equal records
// (Hunt and Szymanski): the pairs sorted by their place in `a`, then the
// longest chain of them that also rises in `b`. Time grows with the
// number of equal pairs, not with the product of the lengths. Where
// records repeat so often that their pairs exceed `max_pairs`, each
// repeat of a record in `a` is paired only with the same repeat in `b`
// (the first with the first, ...): the chain found then may be shorter
// than the longest, and `exact` is set false.
struct KeptInOrder {
  std::vector<bool> a;
  std::vector<bool> b;
  bool exact = true;
};

void keep_in_order(const std::vector<Listed>& a, const std::vector<Listed>& b,
                   std::size_t max_pairs, KeptInOrder& kept) {
  kept.a.assign(a.size(), false);
  kept.b.assign(b.size(), false);
  kept.exact = true;
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && same_fields(a[head].record, b[head].record)) {
    kept.a[head] = kept.b[head] = true;
    ++head;
  }
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         same_fields(a[a.size() - 1 - tail].record, b[b.size() - 1 - tail].record)) {
    kept.a[a.size() - 1 - tail] = kept.b[b.size() - 1 - tail] = true;
    ++tail;
  }
  const std::size_t end_a = a.size() - tail;
  const std::size_t end_b = b.size() - tail;
  if (head == end_a || head == end_b) return;

  // Each record of a's middle with the places in b's middle of the
  // records equal to it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // (i, j)
  const EqualGroups equal = equal_groups(a, head, end_a, b, head, end_b);
  std::size_t all_pairs = 0;
  for (const EqualGroups::Group& g : equal.groups) {
    all_pairs += (g.a_to - g.a_from) * (g.b_to - g.b_from);
  }
  const bool every_pair = all_pairs <= max_pairs;
  kept.exact = every_pair;
  pairs.reserve(every_pair ? all_pairs : std::min(end_a, end_b) - head);
  for (const EqualGroups::Group& g : equal.groups) {
    const auto in_a = equal.a_of(g);
    const auto in_b = equal.b_of(g);
    if (every_pair) {
      for (const std::uint32_t i : in_a) {
        for (const std::uint32_t j : in_b) pairs.emplace_back(i, j);
      }
    } else {
      for (std::size_t k = 0; k < in_a.size() && k < in_b.size(); ++k) {
        pairs.emplace_back(in_a[k], in_b[k]);
      }
    }
  }
  // By i rising, and within one i by j falling, so that a chain takes
  // at most one pair of each i.
  std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first < y.first : x.second > y.second;
  });
  // ends[k]: the pair that ends the chains of length k + 1 with the
  // smallest j; before[p]: the pair before pair p in its chain.
  std::vector<std::uint32_t> ends;
  std::vector<std::int64_t> before(pairs.size(), -1);
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const std::uint32_t j = pairs[p].second;
    const auto at =
        std::lower_bound(ends.begin(), ends.end(), j,
                         [&](std::uint32_t e, std::uint32_t v) { return pairs[e].second < v; });
    const auto k = static_cast<std::size_t>(at - ends.begin());
    if (k > 0) before[p] = ends[k - 1];
    if (at == ends.end()) {
      ends.push_back(static_cast<std::uint32_t>(p));
    } else {
      *at = static_cast<std::uint32_t>(p);
    }
  }
  for (std::int64_t p = ends.empty() ? std::int64_t{-1} : std::int64_t{ends.back()}; p >= 0;
       p = before[static_cast<std::size_t>(p)]) {
    const auto& [i, j] = pairs[static_cast<std::size_t>(p)];
    kept.a[i] = kept.b[j] = true;
  }
}

// Past this many pairs of equal records in one key's lists, repeats are
// paired in their order only (about 8 bytes a pair, 256 MiB at most).
constexpr std::size_t MAX_EQUAL_PAIRS = std::size_t{1} << 25U;

bool compare_key(const std::vector<Listed>& a, const std::vector<Listed>& b, KeptInOrder& kept,
                 const std::function<void(const RecordChange&)>& visit) {
  keep_in_order(a, b, MAX_EQUAL_PAIRS, kept);
  // The records that are not kept but equal to one on the other side that
  // is not kept either, repeats in their order: moved.
  std::vector<std::int64_t> moved_to(a.size(), -1);
  std::vector<std::uint32_t> loose_a;
  std::vector<std::uint32_t> loose_b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!kept.a[i]) loose_a.push_back(static_cast<std::uint32_t>(i));
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (!kept.b[j]) loose_b.push_back(static_cast<std::uint32_t>(j));
  }
  if (!loose_a.empty() && !loose_b.empty()) {
    std::vector<Listed> rest_a;
    std::vector<Listed> rest_b;
    rest_a.reserve(loose_a.size());
    rest_b.reserve(loose_b.size());
    for (const std::uint32_t i : loose_a) rest_a.push_back(a[i]);
    for (const std::uint32_t j : loose_b) rest_b.push_back(b[j]);
    const EqualGroups equal = equal_groups(rest_a, 0, rest_a.size(), rest_b, 0, rest_b.size());
    for (const EqualGroups::Group& g : equal.groups) {
      const auto in_a = equal.a_of(g);
      const auto in_b = equal.b_of(g);
      for (std::size_t k = 0; k < in_a.size() && k < in_b.size(); ++k) {
        moved_to[loose_a[in_a[k]]] = loose_b[in_b[k]];
        kept.b[loose_b[in_b[k]]] = true;
      }
    }
  }
  RecordChange change;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kept.a[i]) continue;
    const std::int64_t j = moved_to[i];
    change.kind = j < 0 ? RecordChange::Kind::removed : RecordChange::Kind::moved;
    change.before = a[i].position;
    change.after = j < 0 ? std::int64_t{-1} : std::int64_t{b[static_cast<std::size_t>(j)].position};
    change.record = a[i].record;
    visit(change);
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (kept.b[j]) continue;
    change.kind = RecordChange::Kind::inserted;
    change.before = -1;
    change.after = b[j].position;
    change.record = b[j].record;
    visit(change);
  }
  return kept.exact;
}

}  // namespace

RecordComparison for_each_record_change(const RateStore& before, const RateStore& after,
                                        const std::function<void(const RecordChange&)>& visit) {
  const std::vector<Filed> old_filed = filed_by_key(before);
  const std::vector<Filed> new_filed = filed_by_key(after);
  std::vector<Listed> a;
  std::vector<Listed> b;
  KeptInOrder kept;
  RecordComparison comparison;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < old_filed.size() || j < new_filed.size()) {
    const RateKey key = j == new_filed.size()   ? old_filed[i].key
                        : i == old_filed.size() ? new_filed[j].key
                                                : std::min(old_filed[i].key, new_filed[j].key);
    a.clear();
    b.clear();
    for (; i < old_filed.size() && old_filed[i].key == key; ++i) {
      a.push_back({old_filed[i].position, filed_record(before, old_filed[i].position)});
    }
    for (; j < new_filed.size() && new_filed[j].key == key; ++j) {
      b.push_back({new_filed[j].position, filed_record(after, new_filed[j].position)});
    }
    if (!compare_key(a, b, kept, visit)) {
      if (comparison.keys_in_repeat_order == 0) {
        const RateRecord& first = (a.empty() ? b : a).front().record;
        comparison.category = first.category;
        comparison.code = first.code;
        comparison.subcategory = first.subcategory;
      }
      ++comparison.keys_in_repeat_order;
    }
  }
  return comparison;
}

}  // namespace unitrate::tool
