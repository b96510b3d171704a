#include "diff/answer_changes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <vector>

#include "diff/record_fields.h"
#include "explain/store_reading.h"
#include "lookup/lookup_rate.h"
#include "store/rate_key.h"

namespace unitrate::tool {

namespace {

using Selectors = std::array<std::string, 4>;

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

void look_up(const RateStore& store, const Triple& triple, const Selectors& s,
             LookupAnswer& answer) {
  answer = LookupAnswer{};
  answer.result = lookup_rate(store, triple.category, triple.code, triple.subcategory, s[0].c_str(),
                              s[1].c_str(), s[2].c_str(), s[3].c_str(), answer.text, answer.code,
                              &answer.value1, &answer.value2);
}

// Every key under which either store filed a record, ascending.
std::vector<RateKey> keys_of(const RateStore& before, const RateStore& after) {
  std::vector<RateKey> keys;
  keys.reserve(filed_record_count(before) + filed_record_count(after));
  append_filed_keys(before, keys);
  append_filed_keys(after, keys);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The triples and the selectors of the records of one key in both stores,
// each once and in order.
struct KeyCandidates {
  std::vector<Triple> triples;
  std::vector<Selectors> selectors;

  void add(const std::vector<RateRecord>& records) {
    for (const RateRecord& r : records) {
      triples.push_back({r.category, r.code, r.subcategory});
      selectors.push_back({std::string(r.selector1.view()), std::string(r.selector2.view()),
                           std::string(r.selector3.view()), std::string(r.selector4.view())});
    }
  }
  void settle() {
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    std::sort(selectors.begin(), selectors.end());
    selectors.erase(std::unique(selectors.begin(), selectors.end()), selectors.end());
  }
  void clear() {
    triples.clear();
    selectors.clear();
  }
};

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
  std::vector<RateRecord> old_records;
  std::vector<RateRecord> new_records;
  KeyCandidates candidates;
  AnswerChange change;
  const std::vector<RateKey> keys = keys_of(before, after);
  // Keys ascend, their records lie anywhere: the tags of the keys a little
  // ahead are asked for while this one is compared.
  constexpr std::size_t AHEAD = 16;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const RateKey key = keys[k];
    if (k + AHEAD < keys.size()) {
      prefetch_key(before, keys[k + AHEAD]);
      prefetch_key(after, keys[k + AHEAD]);
    }
    // The same records in the same order answer every lookup of the key
    // alike (their triples are in both stores' sets); told from the slots,
    // without rebuilding the records, labels and all.
    if (key_records_alike(before, after, key)) continue;
    key_records(before, key, old_records);
    key_records(after, key, new_records);
    // The most common key by far: one record on each side, answering
    // alike. Its triple is in both stores' sets, so every lookup that
    // reaches it finds the same.
    if (old_records.size() == 1 && new_records.size() == 1 &&
        same_fields(old_records[0], new_records[0], /*answers_only=*/true)) {
      continue;
    }
    candidates.clear();
    candidates.add(old_records);
    candidates.add(new_records);
    candidates.settle();
    for (const Triple& triple : candidates.triples) {
      for (const Selectors& selectors : candidates.selectors) {
        look_up(before, triple, selectors, change.before);
        look_up(after, triple, selectors, change.after);
        if (!answers_differ(change.before, change.after)) continue;
        change.kind = change.before.result == 0  ? AnswerChange::Kind::added
                      : change.after.result == 0 ? AnswerChange::Kind::removed
                                                 : AnswerChange::Kind::changed;
        change.category = triple.category;
        change.code = triple.code;
        change.subcategory = triple.subcategory;
        change.selectors = selectors;
        visit(change);
      }
    }
  }
}

}  // namespace unitrate::tool
