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

#include "explain/store_reading.h"
#include "store/rate_key.h"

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

// A record as a lookup reads it (the store's views of its selectors,
// status and results), or none.
using Answering = std::optional<AnswerFields>;

// The record a lookup finds in each list for one set of selectors (none
// where a list has no record with them).
struct MatchPair {
  Answering before;
  Answering after;
  const AnswerFields& either() const { return before ? *before : *after; }
};

// What a lookup that finds `record` returns and writes: its status, and
// the results that it selects, texts blank-padded to the widths of the
// caller's buffers as the library copies them.
void answer_from(const Answering& record, LookupAnswer& answer) {
  answer = LookupAnswer{};
  if (!record) return;
  answer.result = record->status;
  if (answer.result <= 0) return;
  const auto padded = [](char* buffer, std::size_t width, std::string_view text) {
    const std::size_t n = std::min(width, text.size());
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, ' ', width - n);
    buffer[width] = '\0';
  };
  if ((answer.result & HAS_RESULT_TEXT) != 0) {
    padded(answer.text, sizeof answer.text - 1, record->result_text);
  }
  if ((answer.result & HAS_RESULT_CODE) != 0) {
    padded(answer.code, sizeof answer.code - 1, record->result_code);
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

// One key's lists as lookups see them, in each store: the record of
// each set of selectors that a lookup finds (the first filed with them),
// read in place, and the triples of the key's records.
struct KeyLists {
  std::vector<RecordRef> old_firsts;
  std::vector<RecordRef> new_firsts;
  std::vector<RecordTriple> old_triples;
  std::vector<RecordTriple> new_triples;
  std::vector<RecordRef> found;  // what the other store finds for each first
};

// How many records ahead the comparisons ask for the records they read.
constexpr std::size_t AHEAD = 16;

bool by_selectors(const MatchPair& x, const MatchPair& y) {
  return x.either().selectors < y.either().selectors;
}

// The sets of selectors of either list for which the two answer
// differently when both stores let the lookup reach the key, ordered by
// the selectors bytewise. Each list's first matches are looked up in the
// other store as a lookup finds them: time in proportion to the lists,
// and a sort of only what differs.
std::vector<MatchPair> differing_matches(const RateStore& before, const RateStore& after,
                                         RateKey key, KeyLists& lists) {
  std::vector<MatchPair> differing;
  LookupAnswer old_answer;
  LookupAnswer new_answer;
  const auto ahead = [&](const std::vector<RecordRef>& firsts, std::size_t k) {
    if (k + AHEAD >= firsts.size()) return;
    prefetch_record(firsts[k + AHEAD]);
    if (lists.found[k + AHEAD]) prefetch_record(lists.found[k + AHEAD]);
  };
  find_same_selectors(after, key, lists.old_firsts, lists.found);
  for (std::size_t k = 0; k < lists.old_firsts.size(); ++k) {
    ahead(lists.old_firsts, k);
    MatchPair pair{answer_fields(lists.old_firsts[k]), std::nullopt};
    if (lists.found[k]) pair.after = answer_fields(lists.found[k]);
    answer_from(pair.before, old_answer);
    answer_from(pair.after, new_answer);
    if (answers_differ(old_answer, new_answer)) differing.push_back(pair);
  }
  find_same_selectors(before, key, lists.new_firsts, lists.found);
  for (std::size_t k = 0; k < lists.new_firsts.size(); ++k) {
    if (lists.found[k]) continue;  // compared above
    ahead(lists.new_firsts, k);
    const MatchPair pair{std::nullopt, answer_fields(lists.new_firsts[k])};
    answer_from(std::nullopt, old_answer);
    answer_from(pair.after, new_answer);
    if (answers_differ(old_answer, new_answer)) differing.push_back(pair);
  }
  std::sort(differing.begin(), differing.end(), by_selectors);
  return differing;
}

// A list's first matches, each as the only side of a pair, ordered by
// their selectors bytewise.
std::vector<MatchPair> one_sided(const std::vector<RecordRef>& firsts, bool old_side) {
  std::vector<MatchPair> pairs;
  pairs.reserve(firsts.size());
  for (const RecordRef r : firsts) {
    if (old_side) {
      pairs.push_back({answer_fields(r), std::nullopt});
    } else {
      pairs.push_back({std::nullopt, answer_fields(r)});
    }
  }
  std::sort(pairs.begin(), pairs.end(), by_selectors);
  return pairs;
}

// Compares the answers of one key for `triples`, in order, each with every
// set of selectors of either list, in order. A triple that both stores let
// through gets the changes that the lists make; one that only a store
// lets through sees that store's answers come or go.
void compare_key(const RateStore& before, const RateStore& after, RateKey key, KeyLists& lists,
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
    const auto& s = pair.either().selectors;
    for (std::size_t i = 0; i < s.size(); ++i) change.selectors[i].assign(s[i]);
    visit(change);
  };
  // Each worked out once for the key, when a triple first needs it.
  std::optional<std::vector<MatchPair>> differing;
  std::optional<std::vector<MatchPair>> old_sorted;
  std::optional<std::vector<MatchPair>> new_sorted;
  for (const Triple& triple : triples) {
    const bool old_open = old_gates.open(triple);
    const bool new_open = new_gates.open(triple);
    const std::vector<MatchPair>* pairs = nullptr;
    if (old_open && new_open) {
      if (!differing) differing = differing_matches(before, after, key, lists);
      pairs = &*differing;
    } else if (old_open) {
      if (!old_sorted) old_sorted = one_sided(lists.old_firsts, true);
      pairs = &*old_sorted;
    } else if (new_open) {
      if (!new_sorted) new_sorted = one_sided(lists.new_firsts, false);
      pairs = &*new_sorted;
    } else {
      continue;
    }
    for (const MatchPair& pair : *pairs) report(triple, pair);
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
  KeyLists lists;
  std::vector<Triple> triples;
  const std::vector<RateKey> keys = keys_of(before, after);
  // Keys ascend, their records lie anywhere: the records of the keys a
  // little ahead are asked for while this one is compared.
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
    const bool alike = same_answering_records(before, after, key);
    if (alike &&
        (same_gates || !has_decimal || old_gates.open(decimal) == new_gates.open(decimal))) {
      continue;
    }
    read_answering_records(before, key, lists.old_firsts, lists.old_triples);
    read_answering_records(after, key, lists.new_firsts, lists.new_triples);
    triples.clear();
    if (has_decimal) triples.push_back(decimal);
    if (!alike) {
      for (const auto* list : {&lists.old_triples, &lists.new_triples}) {
        for (const RecordTriple& t : *list) triples.push_back({t[0], t[1], t[2]});
      }
    }
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    compare_key(before, after, key, lists, triples, old_gates, new_gates, visit);
  }
}

}  // namespace unitrate::tool
