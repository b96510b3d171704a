#include "explain/lookup_explainer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "explain/store_reading.h"
#include "explain/visible_text.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

constexpr std::size_t NEAREST_SHOWN = 5;
constexpr std::size_t VALUES_SHOWN = 20;

struct Triple {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  bool operator==(const Triple&) const = default;
};

Triple triple_of(const RateRecord& r) { return {r.category, r.subcategory, r.code}; }

std::string triple_text(const Triple& t) {
  return "category " + std::to_string(t.category) + ", subcategory " +
         std::to_string(t.subcategory) + ", code " + std::to_string(t.code);
}

std::string value_list(const std::vector<std::int32_t>& values, std::size_t shown) {
  std::string text;
  for (std::size_t i = 0; i < values.size() && i < shown; ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(values[i]);
  }
  if (values.size() > shown) text += ", ... (" + std::to_string(values.size()) + " in all)";
  return text;
}

std::string set_list(const std::set<std::int32_t>& values) {
  return value_list(std::vector<std::int32_t>(values.begin(), values.end()), VALUES_SHOWN);
}

std::array<std::string_view, 4> selectors_of(const RateRecord& r) {
  return {r.selector1.view(), r.selector2.view(), r.selector3.view(), r.selector4.view()};
}

}  // namespace

// Where each record lies in filing order, and which triples exist, for the
// record numbers and the nearby keys of an explanation.
struct LookupExplainer::KeyIndex {
  struct Filed {
    RateKey key;
    std::uint32_t position;
  };
  std::vector<Filed> by_key;           // by key, then position
  std::vector<Triple> by_subcategory;  // distinct, by category, subcategory, code
  std::vector<Triple> by_code;         // distinct, by category, code, subcategory

  // The positions of the records of `key`, in filing order.
  std::vector<std::uint32_t> positions(RateKey key) const {
    const auto [first, last] =
        std::equal_range(by_key.begin(), by_key.end(), Filed{key, 0},
                         [](const Filed& a, const Filed& b) { return a.key < b.key; });
    std::vector<std::uint32_t> out;
    for (auto it = first; it != last; ++it) out.push_back(it->position);
    return out;
  }
};

LookupExplainer::LookupExplainer(const RateStore& store) : store_(store) {}

LookupExplainer::~LookupExplainer() = default;

const LookupExplainer::KeyIndex& LookupExplainer::index() {
  if (index_) return *index_;
  auto index = std::make_unique<KeyIndex>();
  index->by_key.reserve(filed_record_count(store_));
  std::vector<Triple> triples;
  for_each_filed_record(store_, [&](std::size_t position, const RateRecord& r) {
    index->by_key.push_back(
        {make_rate_key(r.category, r.subcategory, r.code), static_cast<std::uint32_t>(position)});
    triples.push_back(triple_of(r));
  });
  std::stable_sort(
      index->by_key.begin(), index->by_key.end(),
      [](const KeyIndex::Filed& a, const KeyIndex::Filed& b) { return a.key < b.key; });
  const auto by_sub = [](const Triple& a, const Triple& b) {
    return std::tie(a.category, a.subcategory, a.code) <
           std::tie(b.category, b.subcategory, b.code);
  };
  std::sort(triples.begin(), triples.end(), by_sub);
  triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
  index->by_subcategory = triples;
  std::sort(triples.begin(), triples.end(), [](const Triple& a, const Triple& b) {
    return std::tie(a.category, a.code, a.subcategory) <
           std::tie(b.category, b.code, b.subcategory);
  });
  index->by_code = std::move(triples);
  index_ = std::move(index);
  return *index_;
}

Explanation LookupExplainer::explain(const Query& query, int lookup_result) {
  Explanation out;
  const auto say = [&](std::string finding) {
    out.plain = false;
    out.findings.push_back(std::move(finding));
  };
  const Triple wanted{query.category, query.subcategory, query.code};
  const auto check = [&](int result) {
    out.result = result;
    if (result != lookup_result) {
      fail("internal error: the explanation of the lookup " + triple_text(wanted) + " gives " +
           std::to_string(result) + ", but the lookup returned " + std::to_string(lookup_result));
    }
    return out;
  };

  // The lookup's first two steps: the category and the subcategory.
  const bool known_category = store_categories(store_).contains(query.category);
  const bool known_subcategory = store_subcategories(store_).contains(query.subcategory);
  if (!known_category) {
    say("category " + std::to_string(query.category) +
        " is in no record (categories: " + set_list(store_categories(store_)) + ")");
  }
  if (!known_subcategory) {
    say("subcategory " + std::to_string(query.subcategory) +
        " is in no record (subcategories: " + set_list(store_subcategories(store_)) + ")");
  }
  if (!known_category || !known_subcategory) return check(0);

  // The key and its records.
  const RateKey key = make_rate_key(query.category, query.subcategory, query.code);
  key_records(store_, key, records_);
  if (records_.empty()) {
    say("no record has " + triple_text(wanted) + " (key " + std::to_string(key) + ")");
    const KeyIndex& keys = index();
    std::vector<std::int32_t> subcategories;
    const auto [sub_first, sub_last] = std::equal_range(
        keys.by_code.begin(), keys.by_code.end(), wanted, [](const Triple& a, const Triple& b) {
          return std::tie(a.category, a.code) < std::tie(b.category, b.code);
        });
    for (auto it = sub_first; it != sub_last; ++it) subcategories.push_back(it->subcategory);
    if (!subcategories.empty()) {
      say("category " + std::to_string(query.category) + " and code " + std::to_string(query.code) +
          " are filed with subcategory " + value_list(subcategories, VALUES_SHOWN));
    }
    const auto [code_first, code_last] = std::equal_range(
        keys.by_subcategory.begin(), keys.by_subcategory.end(), wanted,
        [](const Triple& a, const Triple& b) {
          return std::tie(a.category, a.subcategory) < std::tie(b.category, b.subcategory);
        });
    std::vector<Triple> near(code_first, code_last);
    const auto distance = [&](const Triple& t) {
      return std::abs(static_cast<std::int64_t>(t.code) - query.code);
    };
    std::stable_sort(near.begin(), near.end(),
                     [&](const Triple& a, const Triple& b) { return distance(a) < distance(b); });
    if (near.size() > NEAREST_SHOWN) near.resize(NEAREST_SHOWN);
    std::vector<std::int32_t> codes;
    codes.reserve(near.size());
    for (const Triple& t : near) codes.push_back(t.code);
    std::sort(codes.begin(), codes.end());
    if (!codes.empty()) {
      say("category " + std::to_string(query.category) + " and subcategory " +
          std::to_string(query.subcategory) + " are filed with " +
          (code_last - code_first > static_cast<std::ptrdiff_t>(codes.size()) ? "the nearest codes "
           : codes.size() == 1                                                ? "code "
                                                                              : "codes ") +
          value_list(codes, NEAREST_SHOWN));
    }
    if (subcategories.empty() && codes.empty()) {
      say("no record has category " + std::to_string(query.category) + " with subcategory " +
          std::to_string(query.subcategory));
    }
    return check(0);
  }

  const std::vector<std::uint32_t> positions = index().positions(key);
  if (positions.size() != records_.size()) {
    fail("internal error: the store holds " + std::to_string(records_.size()) +
         " records under key " + std::to_string(key) + ", its index " +
         std::to_string(positions.size()));
  }
  const auto record_name = [&](std::size_t k) { return "record " + std::to_string(positions[k]); };

  // Records of other triples under this key.
  std::vector<Triple> others;
  std::vector<std::size_t> others_first;
  for (std::size_t k = 0; k < records_.size(); ++k) {
    const Triple t = triple_of(records_[k]);
    if (t == wanted || std::find(others.begin(), others.end(), t) != others.end()) continue;
    others.push_back(t);
    others_first.push_back(k);
  }
  std::string shared;
  for (std::size_t i = 0; i < others.size(); ++i) {
    shared += (i == 0 ? "" : "; ") + triple_text(others[i]) + " (first " +
              record_name(others_first[i]) + ")";
  }

  // The walk: the first record whose four selectors equal the trimmed ones.
  std::array<std::string_view, 4> given;
  for (std::size_t i = 0; i < 4; ++i) given[i] = trim_blanks(query.selectors[i].c_str());
  std::size_t first_match = records_.size();
  std::vector<std::size_t> later_matches;
  std::vector<std::pair<int, std::size_t>> nearest;  // (differing selectors, k)
  for (std::size_t k = 0; k < records_.size(); ++k) {
    const auto stored = selectors_of(records_[k]);
    int differing = 0;
    for (std::size_t i = 0; i < 4; ++i) differing += stored[i] == given[i] ? 0 : 1;
    if (differing == 0) {
      if (first_match == records_.size()) {
        first_match = k;
      } else {
        later_matches.push_back(k);
      }
    } else {
      nearest.emplace_back(differing, k);
    }
  }

  const auto note_shared = [&] {
    if (!others.empty()) {
      say("key " + std::to_string(key) + " of " + triple_text(wanted) + " is shared with " +
          shared + ": a lookup by either triple walks the records of both");
    }
  };

  if (first_match == records_.size()) {
    note_shared();
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    say(std::to_string(records_.size()) + (records_.size() == 1 ? " record" : " records") +
        " under the key, none with these four selectors; the nearest:");
    for (std::size_t n = 0; n < nearest.size() && n < NEAREST_SHOWN; ++n) {
      const std::size_t k = nearest[n].second;
      const auto stored = selectors_of(records_[k]);
      std::string finding = record_name(k) + " (" + std::to_string(nearest[n].first) +
                            (nearest[n].first == 1 ? " selector differs" : " selectors differ") +
                            ")";
      if (triple_of(records_[k]) != wanted) finding += " of " + triple_text(triple_of(records_[k]));
      const char* separator = ": ";
      for (std::size_t i = 0; i < 4; ++i) {
        if (stored[i] == given[i]) continue;
        finding += separator;
        separator = "; ";
        finding += "selector" + std::to_string(i + 1) + " stored " + visible_text(stored[i]) +
                   ", given " + visible_text(given[i]);
        if (given[i].size() != query.selectors[i].size()) {
          finding += " (trimmed from " + visible_text(query.selectors[i]) + ")";
        }
      }
      say(finding);
    }
    return check(0);
  }

  const RateRecord& found = records_[first_match];
  const std::string found_name =
      record_name(first_match) + (triple_of(found) == wanted
                                      ? std::string()
                                      : ", filed as " + triple_text(triple_of(found)) + ",");
  const auto note_shadowed = [&] {
    if (later_matches.empty()) return;
    std::vector<std::int32_t> numbers;
    numbers.reserve(later_matches.size());
    for (const std::size_t k : later_matches) {
      numbers.push_back(static_cast<std::int32_t>(positions[k]));
    }
    say((numbers.size() == 1 ? "record " : "records ") + value_list(numbers, NEAREST_SHOWN) +
        (numbers.size() == 1 ? " has the same selectors but comes"
                             : " have the same selectors but come") +
        " after it: a lookup never reaches " + (numbers.size() == 1 ? "it" : "them"));
  };
  if (found.status == STATUS_DELETED) {
    say(found_name +
        ", the first with these selectors, is a deletion marker (result_text "
        "\"DELETE\" with value1 absent): a lookup returns -1 and writes nothing");
    note_shadowed();
    note_shared();
    return check(STATUS_DELETED);
  }
  if (found.status == 0) {
    say(found_name +
        ", the first with these selectors, holds no result (empty result_text and "
        "result_code, value1 and value2 absent): a lookup returns 0, as for a miss");
    note_shadowed();
    note_shared();
    return check(0);
  }
  if (triple_of(found) != wanted) {
    say(found_name + " is found: status " + std::to_string(found.status));
    note_shared();
  } else {
    out.findings.push_back(record_name(first_match) + " is found: status " +
                           std::to_string(found.status));
  }
  return check(found.status);
}

std::string LookupExplainer::explain_in_one_line(const Query& query, int lookup_result) {
  const Explanation explanation = explain(query, lookup_result);
  std::string line;
  if (explanation.plain) return line;
  for (const std::string& finding : explanation.findings) {
    if (!line.empty()) line += line.back() == ':' ? " " : " | ";
    line += finding;
  }
  return line;
}

}  // namespace unitrate::tool
