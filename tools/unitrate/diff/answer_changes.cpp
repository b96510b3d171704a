#include "diff/answer_changes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/record_fields.h"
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

using SelectorViews = std::array<std::string_view, 4>;

SelectorViews selectors_of(const RateRecord& r) {
  return {r.selector1.view(), r.selector2.view(), r.selector3.view(), r.selector4.view()};
}

// A key's list as lookups see it: for each set of four selectors that
// its records hold, the first record with them (the one a lookup finds),
// ordered by the selectors bytewise. Built by one sort, so that a list of
// any length costs time in proportion to its length (times its log), not
// one walk of the list per set of selectors.
struct FirstMatches {
  std::vector<RateRecord> records;
  std::vector<std::uint32_t> firsts;  // into records, ordered by selectors

  void build() {
    std::vector<std::uint32_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return selectors_of(records[a]) < selectors_of(records[b]);
    });
    firsts.clear();
    for (const std::uint32_t i : order) {
      if (firsts.empty() || selectors_of(records[firsts.back()]) != selectors_of(records[i])) {
        firsts.push_back(i);
      }
    }
  }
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

// Compares the answers of one key for `triples`, in order, each with every
// set of selectors of either list, in order.
void compare_key(const FirstMatches& old_list, const FirstMatches& new_list,
                 const std::vector<Triple>& triples, const Gates& old_gates, const Gates& new_gates,
                 const std::function<void(const AnswerChange&)>& visit) {
  AnswerChange change;
  for (const Triple& triple : triples) {
    const bool old_open = old_gates.open(triple);
    const bool new_open = new_gates.open(triple);
    if (!old_open && !new_open) continue;
    std::size_t x = 0;
    std::size_t y = 0;
    const std::size_t nx = old_list.firsts.size();
    const std::size_t ny = new_list.firsts.size();
    while (x < nx || y < ny) {
      const RateRecord* a = x < nx ? &old_list.records[old_list.firsts[x]] : nullptr;
      const RateRecord* b = y < ny ? &new_list.records[new_list.firsts[y]] : nullptr;
      if (a != nullptr && b != nullptr) {
        const SelectorViews sa = selectors_of(*a);
        const SelectorViews sb = selectors_of(*b);
        if (sa < sb) {
          b = nullptr;
        } else if (sb < sa) {
          a = nullptr;
        }
      }
      x += a != nullptr ? 1 : 0;
      y += b != nullptr ? 1 : 0;
      answer_from(old_open ? a : nullptr, change.before);
      answer_from(new_open ? b : nullptr, change.after);
      if (!answers_differ(change.before, change.after)) continue;
      change.kind = change.before.result == 0  ? AnswerChange::Kind::added
                    : change.after.result == 0 ? AnswerChange::Kind::removed
                                               : AnswerChange::Kind::changed;
      change.category = triple.category;
      change.code = triple.code;
      change.subcategory = triple.subcategory;
      const SelectorViews s = selectors_of(a != nullptr ? *a : *b);
      for (std::size_t i = 0; i < s.size(); ++i) change.selectors[i].assign(s[i]);
      visit(change);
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
        for (const RateRecord& r : *list) triples.push_back({r.category, r.code, r.subcategory});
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
