#include "diff/answer_changes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/record_fields.h"
#include "diff/record_hash.h"
#include "explain/store_reading.h"
#include "store/rate_key.h"
#include "store/tag_group.h"

namespace unitrate::tool {

namespace {

struct Triple {
  std::int32_t category;
  std::int32_t code;
  std::int32_t subcategory;
  bool operator<(const Triple& other) const {
    return std::tie(category, code, subcategory) <
           std::tie(other.category, other.code, other.subcategory);
  }
  bool operator==(const Triple& other) const = default;
};

// The triple that reads as the key in decimal: the key's last eight
// digits as the code, the digit before them as the subcategory, the rest
// as the category. Every key has one; a host whose codes have eight
// digits and whose subcategories one asks a key by it, whatever triple a
// record was filed with.
bool decimal_triple(RateKey key, Triple& triple) {
  constexpr RateKey CODES = 100'000'000;
  const auto floor_div = [](RateKey a, RateKey b) { return a / b - (a % b < 0 ? 1 : 0); };
  const RateKey rest = floor_div(key, CODES);
  const RateKey category = floor_div(rest, 10);
  if (category < INT32_MIN || category > INT32_MAX) return false;
  triple = {static_cast<std::int32_t>(category), static_cast<std::int32_t>(key - rest * CODES),
            static_cast<std::int32_t>(rest - category * 10)};
  return true;
}

// The sets a lookup tests first: a triple reaches the key's records only
// when the store holds its category and its subcategory.
struct Gates {
  const std::set<std::int32_t>& categories;
  const std::set<std::int32_t>& subcategories;
  explicit Gates(const RateStore& store)
      : categories(store_categories(store)), subcategories(store_subcategories(store)) {}
  bool open(const Triple& t) const {
    return categories.contains(t.category) && subcategories.contains(t.subcategory);
  }
};

using SelectorViews = std::array<std::string_view, 4>;

SelectorViews selectors_of(const RateRecord& r) {
  return {r.selector1.view(), r.selector2.view(), r.selector3.view(), r.selector4.view()};
}

// A key's list as lookups see it: for each set of four selectors that
// its records hold, the first record with them (the one a lookup finds).
// Found through a hash table of the selector sets, so that a list of any
// length costs time in proportion to its length.
struct FirstMatches {
  // The table's slots are asked for this many records ahead, as they lie
  // anywhere in memory.
  static constexpr std::size_t AHEAD = 16;

  std::vector<RateRecord> records;
  std::vector<std::uint64_t> hashes;  // of each record's selectors
  std::vector<std::uint32_t> firsts;  // into records, in filing order

  void build() {
    firsts.clear();
    hashes.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) hashes[i] = selector_hash(records[i]);
    std::size_t size = 16;
    while (size < 2 * records.size()) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i + AHEAD < records.size()) prefetch(hashes[i + AHEAD]);
      const std::uint64_t hash = hashes[i];
      Slot& slot = slots_[slot_of(records[i], hash)];
      if (slot.record != 0) continue;  // a later record with the same selectors
      slot = {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(hash >> 32U)};
      firsts.push_back(static_cast<std::uint32_t>(i));
    }
  }

  // The first record with the selectors of `r`, whose selector_hash is
  // `hash`, or none.
  const RateRecord* find(const RateRecord& r, std::uint64_t hash) const {
    const Slot& slot = slots_[slot_of(r, hash)];
    return slot.record == 0 ? nullptr : &records[slot.record - 1];
  }

  // Asks for the slot where a search for `hash` starts.
  void prefetch(std::uint64_t hash) const { prefetch_line(&slots_[hash & mask_]); }

  // The first matches ordered by their selectors bytewise.
  std::vector<const RateRecord*> by_selectors() const {
    std::vector<const RateRecord*> sorted;
    sorted.reserve(firsts.size());
    for (const std::uint32_t i : firsts) sorted.push_back(&records[i]);
    std::sort(sorted.begin(), sorted.end(), [](const RateRecord* a, const RateRecord* b) {
      return selectors_of(*a) < selectors_of(*b);
    });
    return sorted;
  }

 private:
  struct Slot {
    std::uint32_t record = 0;  // 1 + an index into records, 0 for none
    std::uint32_t tag = 0;     // the hash's high half
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;

  // The slot of the first record with the selectors of `r`, or the empty
  // slot where it would go.
  std::size_t slot_of(const RateRecord& r, std::uint64_t hash) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32U);
    const SelectorViews wanted = selectors_of(r);
    std::size_t at = hash & mask_;
    while (slots_[at].record != 0 &&
           (slots_[at].tag != tag || selectors_of(records[slots_[at].record - 1]) != wanted)) {
      at = (at + 1) & mask_;
    }
    return at;
  }
};

// The record a lookup finds in each list for one set of selectors (none
// where a list has no record with them), and one of the two, which names
// the selectors.
struct MatchPair {
  const RateRecord* before;
  const RateRecord* after;
  const RateRecord* named;
  const RateRecord& either() const { return *named; }
};

// What a lookup that finds `record` returns and writes: its status, and
// the results that it selects, texts blank-padded to the widths of the
// caller's buffers as the library copies them.
void answer_from(const RateRecord* record, LookupAnswer& answer) {
  answer = LookupAnswer{};
  if (record == nullptr) return;
  answer.result = record->status;
  if (answer.result <= 0) return;
  const auto padded = [](char* buffer, std::size_t width, std::string_view text) {
    const std::size_t n = std::min(width, text.size());
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, ' ', width - n);
    buffer[width] = '\0';
  };
  if ((answer.result & HAS_RESULT_TEXT) != 0) {
    padded(answer.text, sizeof answer.text - 1, record->result_text.view());
  }
  if ((answer.result & HAS_RESULT_CODE) != 0) {
    padded(answer.code, sizeof answer.code - 1, record->result_code.view());
  }
  if ((answer.result & HAS_VALUE1) != 0) answer.value1 = record->value1;
  if ((answer.result & HAS_VALUE2) != 0) answer.value2 = record->value2;
}

// Sorts keys ascending by their 64 bits, 16 at a time from the lowest (a
// radix sort: the keys of two files of a million records each sort in a
// fraction of a comparison sort's time). The sign bit is flipped so that
// negative keys come first.
void sort_keys(std::vector<RateKey>& keys) {
  constexpr std::uint64_t SIGN = std::uint64_t{1} << 63U;
  std::vector<std::uint64_t> a(keys.size());
  std::vector<std::uint64_t> b(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) a[i] = static_cast<std::uint64_t>(keys[i]) ^ SIGN;
  std::vector<std::size_t> starts(std::size_t{1} << 16U);
  for (unsigned shift = 0; shift < 64; shift += 16) {
    std::fill(starts.begin(), starts.end(), 0);
    for (const std::uint64_t k : a) ++starts[(k >> shift) & 0xFFFFU];
    std::size_t at = 0;
    for (std::size_t& start : starts) at += std::exchange(start, at);
    for (const std::uint64_t k : a) b[starts[(k >> shift) & 0xFFFFU]++] = k;
    a.swap(b);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<RateKey>(a[i] ^ SIGN);
}

// Every key under which either store filed a record, ascending.
std::vector<RateKey> keys_of(const RateStore& before, const RateStore& after) {
  std::vector<RateKey> keys;
  keys.reserve(filed_record_count(before) + filed_record_count(after));
  append_filed_keys(before, keys);
  append_filed_keys(after, keys);
  sort_keys(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The sets of selectors of either list for which the two answer
// differently when both stores let the lookup reach the key, ordered by
// the selectors bytewise. Each list's first matches are looked up in the
// other's table: time in proportion to the lists, and a sort of only
// what differs.
std::vector<MatchPair> differing_matches(const FirstMatches& old_list,
                                         const FirstMatches& new_list) {
  std::vector<MatchPair> differing;
  LookupAnswer before;
  LookupAnswer after;
  const auto ahead = [](const FirstMatches& list, std::size_t k, const FirstMatches& other) {
    if (k + FirstMatches::AHEAD < list.firsts.size()) {
      other.prefetch(list.hashes[list.firsts[k + FirstMatches::AHEAD]]);
    }
  };
  for (std::size_t k = 0; k < old_list.firsts.size(); ++k) {
    ahead(old_list, k, new_list);
    const std::uint32_t i = old_list.firsts[k];
    const RateRecord& record = old_list.records[i];
    const MatchPair pair{&record, new_list.find(record, old_list.hashes[i]), &record};
    answer_from(pair.before, before);
    answer_from(pair.after, after);
    if (answers_differ(before, after)) differing.push_back(pair);
  }
  for (std::size_t k = 0; k < new_list.firsts.size(); ++k) {
    ahead(new_list, k, old_list);
    const std::uint32_t j = new_list.firsts[k];
    const RateRecord& record = new_list.records[j];
    if (old_list.find(record, new_list.hashes[j]) != nullptr) continue;  // compared above
    answer_from(nullptr, before);
    answer_from(&record, after);
    if (answers_differ(before, after)) differing.push_back({nullptr, &record, &record});
  }
  std::sort(differing.begin(), differing.end(), [](const MatchPair& x, const MatchPair& y) {
    return selectors_of(x.either()) < selectors_of(y.either());
  });
  return differing;
}

// Compares the answers of one key for `triples`, in order, each with every
// set of selectors of either list, in order. A triple that both stores let
// through gets the changes that the lists make; one that only a store
// lets through sees that store's answers come or go.
void compare_key(const FirstMatches& old_list, const FirstMatches& new_list,
                 const std::vector<Triple>& triples, const Gates& old_gates, const Gates& new_gates,
                 const std::function<void(const AnswerChange&)>& visit) {
  AnswerChange change;
  const auto report = [&](const Triple& triple, const MatchPair& pair) {
    answer_from(pair.before, change.before);
    answer_from(pair.after, change.after);
    if (!answers_differ(change.before, change.after)) return;
    change.kind = change.before.result == 0  ? AnswerChange::Kind::added
                  : change.after.result == 0 ? AnswerChange::Kind::removed
                                             : AnswerChange::Kind::changed;
    change.category = triple.category;
    change.code = triple.code;
    change.subcategory = triple.subcategory;
    const SelectorViews s = selectors_of(pair.either());
    for (std::size_t i = 0; i < s.size(); ++i) change.selectors[i].assign(s[i]);
    visit(change);
  };
  // Each worked out once for the key, when a triple first needs it.
  std::optional<std::vector<MatchPair>> differing;
  std::optional<std::vector<const RateRecord*>> old_sorted;
  std::optional<std::vector<const RateRecord*>> new_sorted;
  for (const Triple& triple : triples) {
    const bool old_open = old_gates.open(triple);
    const bool new_open = new_gates.open(triple);
    if (old_open && new_open) {
      if (!differing) differing = differing_matches(old_list, new_list);
      for (const MatchPair& pair : *differing) report(triple, pair);
    } else if (old_open) {
      if (!old_sorted) old_sorted = old_list.by_selectors();
      for (const RateRecord* a : *old_sorted) report(triple, {a, nullptr, a});
    } else if (new_open) {
      if (!new_sorted) new_sorted = new_list.by_selectors();
      for (const RateRecord* b : *new_sorted) report(triple, {nullptr, b, b});
    }
  }
}

}  // namespace

bool answers_differ(const LookupAnswer& a, const LookupAnswer& b) {
  if (a.result != b.result) return true;
  if (answer_wrote(a, HAS_RESULT_TEXT) && std::memcmp(a.text, b.text, sizeof a.text) != 0) {
    return true;
  }
  if (answer_wrote(a, HAS_RESULT_CODE) && std::memcmp(a.code, b.code, sizeof a.code) != 0) {
    return true;
  }
  if (answer_wrote(a, HAS_VALUE1) &&
      std::bit_cast<std::uint32_t>(a.value1) != std::bit_cast<std::uint32_t>(b.value1)) {
    return true;
  }
  return answer_wrote(a, HAS_VALUE2) &&
         std::bit_cast<std::uint32_t>(a.value2) != std::bit_cast<std::uint32_t>(b.value2);
}

void for_each_answer_change(const RateStore& before, const RateStore& after,
                            const std::function<void(const AnswerChange&)>& visit) {
  const Gates old_gates(before);
  const Gates new_gates(after);
  const bool same_gates = old_gates.categories == new_gates.categories &&
                          old_gates.subcategories == new_gates.subcategories;
  FirstMatches old_list;
  FirstMatches new_list;
  std::vector<Triple> triples;
  const std::vector<RateKey> keys = keys_of(before, after);
  // Keys ascend, their records lie anywhere: the records of the keys a
  // little ahead are asked for while this one is compared.
  constexpr std::size_t AHEAD = 16;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const RateKey key = keys[k];
    if (k + AHEAD < keys.size()) {
      prefetch_key(before, keys[k + AHEAD]);
      prefetch_key(after, keys[k + AHEAD]);
    }
    Triple decimal{};
    const bool has_decimal = decimal_triple(key, decimal);
    // The same records in the same order answer alike by every triple
    // whose gates are as they were. The triples of the records are in
    // both stores' sets; only the decimal triple's gates may differ.
    key_records(before, key, old_list.records);
    key_records(after, key, new_list.records);
    const bool alike = std::equal(
        old_list.records.begin(), old_list.records.end(), new_list.records.begin(),
        new_list.records.end(),
        [](const RateRecord& x, const RateRecord& y) { return same_fields(x, y, true); });
    if (alike &&
        (same_gates || !has_decimal || old_gates.open(decimal) == new_gates.open(decimal))) {
      continue;
    }
    triples.clear();
    if (has_decimal) triples.push_back(decimal);
    if (!alike) {
      for (const auto* list : {&old_list.records, &new_list.records}) {
        for (const RateRecord& r : *list) {
          // Most keys hold one triple: repeats of the last one are left out
          // before the sort.
          const Triple t{r.category, r.code, r.subcategory};
          if (triples.empty() || !(triples.back() == t)) triples.push_back(t);
        }
      }
    }
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    old_list.build();
    new_list.build();
    compare_key(old_list, new_list, triples, old_gates, new_gates, visit);
  }
}

}  // namespace unitrate::tool
