#include "diff/record_changes.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/record_fields.h"
#include "explain/store_reading.h"
#include "store/rate_key.h"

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

// Lists of at most this many records on both sides (product) are matched
// by their longest common subsequence; longer ones only by their common
// beginning and end, the rest as moved where equal records remain.
constexpr std::size_t MATCHED_IN_FULL = 1U << 16U;

// Marks in kept_a/kept_b the records that stay in order.
void keep_in_order(const std::vector<Listed>& a, const std::vector<Listed>& b,
                   std::vector<bool>& kept_a, std::vector<bool>& kept_b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && same_fields(a[head].record, b[head].record)) {
    kept_a[head] = kept_b[head] = true;
    ++head;
  }
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         same_fields(a[a.size() - 1 - tail].record, b[b.size() - 1 - tail].record)) {
    kept_a[a.size() - 1 - tail] = kept_b[b.size() - 1 - tail] = true;
    ++tail;
  }
  const std::size_t n = a.size() - head - tail;
  const std::size_t m = b.size() - head - tail;
  if (n == 0 || m == 0 || n * m > MATCHED_IN_FULL) return;
  // lengths[i][j]: the longest common subsequence of a[head + i..] and b[head + j..].
  std::vector<std::uint32_t> lengths((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
    return lengths[i * (m + 1) + j];
  };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = same_fields(a[head + i].record, b[head + j].record)
                     ? at(i + 1, j + 1) + 1
                     : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (same_fields(a[head + i].record, b[head + j].record)) {
      kept_a[head + i] = kept_b[head + j] = true;
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
}

void compare_key(const std::vector<Listed>& a, const std::vector<Listed>& b,
                 const std::function<void(const RecordChange&)>& visit) {
  std::vector<bool> kept_a(a.size(), false);
  std::vector<bool> kept_b(b.size(), false);
  keep_in_order(a, b, kept_a, kept_b);
  RecordChange change;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kept_a[i]) continue;
    change.kind = RecordChange::Kind::removed;
    change.before = a[i].position;
    change.after = -1;
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (!kept_b[j] && same_fields(a[i].record, b[j].record)) {
        kept_b[j] = true;
        change.kind = RecordChange::Kind::moved;
        change.after = b[j].position;
        break;
      }
    }
    change.record = a[i].record;
    visit(change);
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (kept_b[j]) continue;
    change.kind = RecordChange::Kind::inserted;
    change.before = -1;
    change.after = b[j].position;
    change.record = b[j].record;
    visit(change);
  }
}

}  // namespace

void for_each_record_change(const RateStore& before, const RateStore& after,
                            const std::function<void(const RecordChange&)>& visit) {
  const std::vector<Filed> old_filed = filed_by_key(before);
  const std::vector<Filed> new_filed = filed_by_key(after);
  std::vector<Listed> a;
  std::vector<Listed> b;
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
    compare_key(a, b, visit);
  }
}

}  // namespace unitrate::tool
