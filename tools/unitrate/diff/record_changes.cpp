#include "diff/record_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/large_allocator.h"
#include "diff/record_fields.h"
#include "diff/record_hash.h"
#include "store/rate_key.h"
#include "store/store_reading.h"
#include "store/tag_group.h"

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
using FiledList = std::vector<Filed, LargeAllocator<Filed>>;
FiledList filed_by_key(const RateStore& store) {
  std::vector<RateKey> keys;
  filed_keys(store, keys);
  FiledList filed;
  filed.reserve(keys.size());
  for (std::size_t position = 0; position < keys.size(); ++position) {
    filed.push_back({keys[position], static_cast<std::uint32_t>(position)});
  }
  // Already in order where the keys were filed in order (a file of one
  // key, or of ascending keys).
  if (!std::is_sorted(filed.begin(), filed.end())) std::sort(filed.begin(), filed.end());
  return filed;
}

struct Listed {
  std::uint32_t position;
  RateRecord record;
};

// A key's records, decoded: large for a long key, and filled at once.
using KeyList = std::vector<Listed, LargeAllocator<Listed>>;

// The records of a[from_a, to_a) and b[from_b, to_b) that are equal, in
// groups: the places of one group's records in each list, in filing order.
// The groups come in the order of their first record in `a`.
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

// The hashes of the records of list[from, to), in order.
std::vector<std::uint64_t> record_hashes(const KeyList& list, std::size_t from, std::size_t to) {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) hashes.push_back(record_hash(list[i].record));
  return hashes;
}

// The distinct records of a list's range, each with the number of its
// group, found through a hash table of their fields: time in proportion
// to the records, however many are equal. The table's slots are asked for
// AHEAD records ahead, as the hashes send each record anywhere in it.
class RecordGroups {
 public:
  static constexpr std::size_t AHEAD = 16;

  RecordGroups(const KeyList& list, std::size_t from, std::size_t to) : list_(list) {
    std::size_t size = 16;
    while (size < 2 * (to - from)) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    group_of_.reserve(to - from);
    const std::vector<std::uint64_t> hashes = record_hashes(list, from, to);
    for (std::size_t k = 0; k < hashes.size(); ++k) {
      if (k + AHEAD < hashes.size()) prefetch(hashes[k + AHEAD]);
      const std::size_t i = from + k;
      const std::size_t at = slot_of(list[i].record, hashes[k]);
      if (slots_[at].group == 0) {
        slots_[at] = {static_cast<std::uint32_t>(firsts_.size() + 1),
                      static_cast<std::uint32_t>(hashes[k] >> 32U)};
        firsts_.push_back(static_cast<std::uint32_t>(i));
      }
      group_of_.push_back(slots_[at].group - 1);
    }
  }

  std::size_t count() const { return firsts_.size(); }
  // The group of the range's record k (from 0).
  std::uint32_t group_of(std::size_t k) const { return group_of_[k]; }
  // The group of the records equal to each of other[from, to), or -1,
  // into `found`.
  void find(const KeyList& other, std::size_t from, std::size_t to,
            std::vector<std::int64_t>& found) const {
    const std::vector<std::uint64_t> hashes = record_hashes(other, from, to);
    found.resize(hashes.size());
    for (std::size_t k = 0; k < hashes.size(); ++k) {
      if (k + AHEAD < hashes.size()) prefetch(hashes[k + AHEAD]);
      const Slot& slot = slots_[slot_of(other[from + k].record, hashes[k])];
      found[k] = slot.group == 0 ? -1 : std::int64_t{slot.group} - 1;
    }
  }

 private:
  struct Slot {
    std::uint32_t group = 0;  // 1 + a group, 0 for none
    std::uint32_t tag = 0;    // the hash's high half
  };

  void prefetch(std::uint64_t hash) const { prefetch_line(&slots_[hash & mask_]); }

  // The slot of the group equal to `record`, or the empty slot where it
  // would go.
  std::size_t slot_of(const RateRecord& record, std::uint64_t hash) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32U);
    std::size_t at = hash & mask_;
    while (slots_[at].group != 0 &&
           (slots_[at].tag != tag ||
            !same_fields(list_[firsts_[slots_[at].group - 1]].record, record))) {
      at = (at + 1) & mask_;
    }
    return at;
  }

  const KeyList& list_;
  std::vector<Slot, LargeAllocator<Slot>> slots_;
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> firsts_;  // each group's first record
  std::vector<std::uint32_t> group_of_;
};

EqualGroups equal_groups(const KeyList& a, std::size_t from_a, std::size_t to_a, const KeyList& b,
                         std::size_t from_b, std::size_t to_b) {
  const RecordGroups groups(a, from_a, to_a);
  std::vector<std::int64_t> b_group;
  groups.find(b, from_b, to_b, b_group);
  std::vector<std::size_t> a_count(groups.count(), 0);
  std::vector<std::size_t> b_count(groups.count(), 0);
  for (std::size_t i = from_a; i < to_a; ++i) ++a_count[groups.group_of(i - from_a)];
  for (const std::int64_t g : b_group) {
    if (g >= 0) ++b_count[static_cast<std::size_t>(g)];
  }
  // Each group that both ranges hold gets its places side by side, in
  // filing order (a counting sort by group).
  EqualGroups equal;
  std::vector<std::size_t> a_at(groups.count());
  std::vector<std::size_t> b_at(groups.count());
  std::size_t a_size = 0;
  std::size_t b_size = 0;
  for (std::size_t g = 0; g < groups.count(); ++g) {
    if (b_count[g] == 0) continue;
    a_at[g] = a_size;
    b_at[g] = b_size;
    equal.groups.push_back({a_size, a_size + a_count[g], b_size, b_size + b_count[g]});
    a_size += a_count[g];
    b_size += b_count[g];
  }
  equal.in_a.resize(a_size);
  equal.in_b.resize(b_size);
  for (std::size_t i = from_a; i < to_a; ++i) {
    const std::uint32_t g = groups.group_of(i - from_a);
    if (b_count[g] != 0) equal.in_a[a_at[g]++] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t j = from_b; j < to_b; ++j) {
    if (b_group[j - from_b] >= 0) {
      equal.in_b[b_at[static_cast<std::size_t>(b_group[j - from_b])]++] =
          static_cast<std::uint32_t>(j);
    }
  }
  return equal;
}

// The records of a list pair that stay in order: a longest common
// subsequence of the equal records, found from the pairs of equal records
// (Hunt and Szymanski): the pairs taken by their place in `a`, then the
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

void keep_in_order(const KeyList& a, const KeyList& b, std::size_t max_pairs, KeptInOrder& kept) {
  // Emptied and grown rather than assigned: assigning a vector<bool> fills
  // all it ever held, which after one long list made every later key cost
  // that list's length.
  kept.a.clear();
  kept.a.resize(a.size(), false);
  kept.b.clear();
  kept.b.resize(b.size(), false);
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
  // records equal to it: its group's (or, past max_pairs, only the one of
  // the same repeat).
  const EqualGroups equal = equal_groups(a, head, end_a, b, head, end_b);
  std::size_t all_pairs = 0;
  for (const EqualGroups::Group& g : equal.groups) {
    all_pairs += (g.a_to - g.a_from) * (g.b_to - g.b_from);
  }
  const bool every_pair = all_pairs <= max_pairs;
  kept.exact = every_pair;
  constexpr std::uint32_t NONE = UINT32_MAX;
  struct Partners {
    std::uint32_t group = NONE;
    std::uint32_t repeat = 0;  // which of its group's records in a
  };
  std::vector<Partners> partners(end_a - head);
  for (std::size_t g = 0; g < equal.groups.size(); ++g) {
    const auto in_a = equal.a_of(equal.groups[g]);
    for (std::size_t k = 0; k < in_a.size(); ++k) {
      partners[in_a[k] - head] = {static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(k)};
    }
  }
  // The pairs go by i rising, and within one i by j falling, so that a
  // chain takes at most one pair of each i. ends[k]: the pair that ends the
  // chains of length k + 1 with the smallest j; a pair's `before`: the pair
  // before it in its chain.
  struct Pair {
    std::uint32_t i, j, before;
  };
  std::vector<Pair, LargeAllocator<Pair>> pairs;
  pairs.reserve(every_pair ? all_pairs : std::min(end_a, end_b) - head);
  std::vector<std::uint32_t> ends;
  const auto add = [&](std::uint32_t i, std::uint32_t j) {
    const auto at =
        std::lower_bound(ends.begin(), ends.end(), j,
                         [&](std::uint32_t e, std::uint32_t v) { return pairs[e].j < v; });
    const auto p = static_cast<std::uint32_t>(pairs.size());
    pairs.push_back({i, j, at == ends.begin() ? NONE : *(at - 1)});
    if (at == ends.end()) {
      ends.push_back(p);
    } else {
      *at = p;
    }
  };
  for (std::size_t i = head; i < end_a; ++i) {
    const Partners partner = partners[i - head];
    if (partner.group == NONE) continue;
    const auto in_b = equal.b_of(equal.groups[partner.group]);
    if (every_pair) {
      for (std::size_t n = in_b.size(); n-- > 0;) add(static_cast<std::uint32_t>(i), in_b[n]);
    } else if (partner.repeat < in_b.size()) {
      add(static_cast<std::uint32_t>(i), in_b[partner.repeat]);
    }
  }
  for (std::uint32_t p = ends.empty() ? NONE : ends.back(); p != NONE; p = pairs[p].before) {
    kept.a[pairs[p].i] = kept.b[pairs[p].j] = true;
  }
}

// Past this many pairs of equal records in one key's lists, repeats are
// paired in their order only (12 bytes a pair, 384 MiB at most).
constexpr std::size_t MAX_EQUAL_PAIRS = std::size_t{1} << 25U;

bool compare_key(const KeyList& a, const KeyList& b, KeptInOrder& kept,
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
    KeyList rest_a;
    KeyList rest_b;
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

// The records of `key`, from filed[at] on, into `list` (reserved first, so
// that a key of many records is decoded without the list being copied as
// it grows); `at` moves past them.
void list_key(const RateStore& store, const FiledList& filed, RateKey key, std::size_t& at,
              KeyList& list) {
  std::size_t end = at;
  while (end < filed.size() && filed[end].key == key) ++end;
  list.clear();
  list.reserve(end - at);
  // Records in the order of their keys lie anywhere in memory: those a
  // little ahead, of this key or the next ones, are asked for while one is
  // decoded.
  constexpr std::size_t AHEAD = 16;
  for (; at < end; ++at) {
    if (at + AHEAD < filed.size()) prefetch_filed_record(store, filed[at + AHEAD].position);
    list.push_back({filed[at].position, filed_record(store, filed[at].position)});
  }
}

}  // namespace

RecordComparison for_each_record_change(const RateStore& before, const RateStore& after,
                                        const std::function<void(const RecordChange&)>& visit) {
  const FiledList old_filed = filed_by_key(before);
  const FiledList new_filed = filed_by_key(after);
  KeyList a;
  KeyList b;
  KeptInOrder kept;
  RecordComparison comparison;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < old_filed.size() || j < new_filed.size()) {
    const RateKey key = j == new_filed.size()   ? old_filed[i].key
                        : i == old_filed.size() ? new_filed[j].key
                                                : std::min(old_filed[i].key, new_filed[j].key);
    list_key(before, old_filed, key, i, a);
    list_key(after, new_filed, key, j, b);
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
