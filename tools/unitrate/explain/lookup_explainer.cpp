/*
 * Retraces a finished lookup step by step and puts into words why it gave its result.
 * LookupExplainer::explain goes from an unknown category or subcategory, to a key without records,
 * to a walk over the key's records, and stops at the first step that settles the outcome. Each
 * step adds sentences through Findings, and the result it arrives at must equal the one the lookup
 * returned. FiledKeys, built once when first needed, supplies record numbers and nearby keys.
 * KeyWalk holds what one pass over the records found, and KeyFindings turns that into the verdict.
 */
#include "explain/lookup_explainer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "explain/key_order_hint.h"
#include "explain/store_reading.h"
#include "explain/visible_text.h"
#include "formats/value_list.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// NEAREST_SHOWN bounds the codes, records and sharing triples that are spelled out; VALUES_SHOWN
// bounds the longer lists of categories and subcategories.
constexpr std::size_t NEAREST_SHOWN = 5;
constexpr std::size_t VALUES_SHOWN = 20;
constexpr std::size_t SELECTOR_COUNT = 4;

struct Triple {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  bool operator==(const Triple&) const = default;
};

// Serves the map in walk_key_records. Each number passes through uint32_t first, so that a
// negative one does not spread its sign bits over the other half of the word: -1 fills 32 bits,
// not 64. The multiplications carry differences upward and the shift brings high bits back down.
// Triples that collide are still told apart by operator==.
struct TripleHash {
  std::size_t operator()(const Triple& t) const noexcept {
    const auto word = [](std::int32_t v) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v));
    };
    const std::uint64_t mixed =
        (word(t.category) << 32 | word(t.subcategory)) * 0x9E3779B97F4A7C15ULL ^ word(t.code);
    return static_cast<std::size_t>(mixed * 0xC2B2AE3D27D4EB4FULL >> 16);
  }
};

Triple triple_of(const RateRecord& r) { return {r.category, r.subcategory, r.code}; }

std::string triple_text(const Triple& t) {
  return "category " + std::to_string(t.category) + ", subcategory " +
         std::to_string(t.subcategory) + ", code " + std::to_string(t.code);
}

// A list of values that says how many there are when it does not show
// them all.
template <typename Values>
std::string counted_list(const Values& values, std::size_t shown) {
  // With 25 values and 20 shown, the text ends in " (25 in all)"; with 20 or fewer nothing is
  // added.
  std::string text = value_list(values, shown);
  if (values.size() > shown) text += " (" + std::to_string(values.size()) + " in all)";
  return text;
}

// The views point into the record, so they hold only while it stays alive and unchanged.
std::array<std::string_view, SELECTOR_COUNT> selectors_of(const RateRecord& r) {
  return {r.selector1.view(), r.selector2.view(), r.selector3.view(), r.selector4.view()};
}

// The findings of one explanation as they are made.
class Findings {
 public:
  explicit Findings(Explanation& out) : out_(out) {}
  // A finding that the query's asker needs to know.
  void say(std::string finding) {
    // Clearing plain is what makes explain_in_one_line print the findings; note leaves the flag
    // alone, so a plain hit yields an empty line.
    out_.plain = false;
    out_.findings.push_back(std::move(finding));
  }
  // The one finding of a plain hit.
  void note(std::string finding) { out_.findings.push_back(std::move(finding)); }

 private:
  Explanation& out_;
};

}  // namespace

// Where each record lies in filing order, and which triples exist, for the
// record numbers and the nearby keys of an explanation.
struct FiledKeys {
  struct Filed {
    RateKey key;
    std::uint32_t position;
  };
  std::vector<Filed> by_key;           // by key, then position
  std::vector<Triple> by_subcategory;  // distinct, by category, subcategory, code
  std::vector<Triple> by_code;         // distinct, by category, code, subcategory

  explicit FiledKeys(const RateStore& store) {
    by_key.reserve(filed_record_count(store));
    std::vector<Triple> triples;
    for_each_filed_record(store, [&](std::size_t position, const RateRecord& r) {
      by_key.push_back(
          {make_rate_key(r.category, r.subcategory, r.code), static_cast<std::uint32_t>(position)});
      // Most records repeat the triple before them: left out before the
      // sort.
      const Triple t = triple_of(r);
      if (triples.empty() || triples.back() != t) triples.push_back(t);
    });
    // Compares keys alone, so the stable sort leaves the records of one key in the order they were
    // visited, which positions relies on. Records already in key order skip the sort.
    const auto by_key_only = [](const Filed& a, const Filed& b) { return a.key < b.key; };
    if (!std::is_sorted(by_key.begin(), by_key.end(), by_key_only)) {
      std::stable_sort(by_key.begin(), by_key.end(), by_key_only);
    }
    std::sort(triples.begin(), triples.end(), [](const Triple& a, const Triple& b) {
      return std::tie(a.category, a.subcategory, a.code) <
             std::tie(b.category, b.subcategory, b.code);
    });
    // Sorting has brought together the repeats that were not neighbours in filing order, which the
    // check in the loop lets through.
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    // Copied before the second sort rearranges the same triples for by_code.
    by_subcategory = triples;
    std::sort(triples.begin(), triples.end(), [](const Triple& a, const Triple& b) {
      return std::tie(a.category, a.code, a.subcategory) <
             std::tie(b.category, b.code, b.subcategory);
    });
    by_code = std::move(triples);
  }

  // The positions of the records of `key`, in filing order.
  void positions(RateKey key, std::vector<std::uint32_t>& out) const {
    // The comparison looks at the key only, so the position 0 is a mere filler. A key without
    // records gives an empty range and leaves out empty.
    const auto [first, last] =
        std::equal_range(by_key.begin(), by_key.end(), Filed{key, 0},
                         [](const Filed& a, const Filed& b) { return a.key < b.key; });
    out.clear();
    for (auto it = first; it != last; ++it) out.push_back(it->position);
  }
};

namespace {

// The lookup's first two steps: a category or a subcategory that no record
// holds ends it. Whether one did.
bool explain_unknown_values(const RateStore& store, const Query& query, Findings& findings) {
  // Both values are checked before returning, so a query wrong in both gets a finding for each.
  const std::set<std::int32_t>& categories = store_categories(store);
  const std::set<std::int32_t>& subcategories = store_subcategories(store);
  const bool known_category = categories.contains(query.category);
  const bool known_subcategory = subcategories.contains(query.subcategory);
  if (!known_category) {
    findings.say("category " + std::to_string(query.category) +
                 " is in no record (categories: " + counted_list(categories, VALUES_SHOWN) + ")");
  }
  if (!known_subcategory) {
    findings.say("subcategory " + std::to_string(query.subcategory) +
                 " is in no record (subcategories: " + counted_list(subcategories, VALUES_SHOWN) +
                 ")");
  }
  return !known_category || !known_subcategory;
}

// No record under the key: the keys nearby, with the same category and
// code, or the same category and subcategory and the nearest codes.
void explain_missing_key(const FiledKeys& keys, const Query& query, RateKey key,
                         Findings& findings) {
  const Triple wanted{query.category, query.subcategory, query.code};
  findings.say("no record has " + triple_text(wanted) + " (key " + std::to_string(key) + ")");

  std::vector<std::int32_t> subcategories;
  // by_code is sorted by category, code and then subcategory, so comparing just the first two
  // still finds one unbroken range, whose subcategories come out ascending and without repeats.
  // The search for codes below does the same on by_subcategory.
  const auto [sub_first, sub_last] = std::equal_range(
      keys.by_code.begin(), keys.by_code.end(), wanted, [](const Triple& a, const Triple& b) {
        return std::tie(a.category, a.code) < std::tie(b.category, b.code);
      });
  for (auto it = sub_first; it != sub_last; ++it) subcategories.push_back(it->subcategory);
  if (!subcategories.empty()) {
    findings.say("category " + std::to_string(query.category) + " and code " +
                 std::to_string(query.code) + " are filed with subcategory " +
                 counted_list(subcategories, VALUES_SHOWN));
  }

  const auto [code_first, code_last] = std::equal_range(
      keys.by_subcategory.begin(), keys.by_subcategory.end(), wanted,
      [](const Triple& a, const Triple& b) {
        return std::tie(a.category, a.subcategory) < std::tie(b.category, b.subcategory);
      });
  std::vector<Triple> near(code_first, code_last);
  const auto distance = [&](const Triple& t) {
    // Widened before subtracting: codes 2147483647 and -1 lie 2147483648 apart, more than a signed
    // 32-bit number can hold.
    return std::abs(static_cast<std::int64_t>(t.code) - query.code);
  };
  const auto nearer = [&](const Triple& a, const Triple& b) { return distance(a) < distance(b); };
  if (near.size() > NEAREST_SHOWN) {
    // Brings the five closest codes to the front; they are put in ascending order afterwards. For
    // code 100 with 10, 90, 95, 101, 104, 120 and 300 filed, the distances are 90, 10, 5, 1, 4, 20
    // and 200, so 90, 95, 101, 104 and 120 are listed.
    std::partial_sort(near.begin(), near.begin() + NEAREST_SHOWN, near.end(), nearer);
    near.resize(NEAREST_SHOWN);
  }
  std::vector<std::int32_t> codes;
  codes.reserve(near.size());
  for (const Triple& t : near) codes.push_back(t.code);
  std::sort(codes.begin(), codes.end());
  if (!codes.empty()) {
    // Compares the whole range with what is kept of it, so "the nearest codes" is said only when
    // some were dropped.
    const bool more = code_last - code_first > static_cast<std::ptrdiff_t>(codes.size());
    findings.say("category " + std::to_string(query.category) + " and subcategory " +
                 std::to_string(query.subcategory) + " are filed with " +
                 (more                ? "the nearest codes "
                  : codes.size() == 1 ? "code "
                                      : "codes ") +
                 value_list(codes, NEAREST_SHOWN));
  }
  // Category and subcategory each occur in some record, or explain would have ended earlier; here
  // they do not occur together.
  if (subcategories.empty() && codes.empty()) {
    findings.say("no record has category " + std::to_string(query.category) + " with subcategory " +
                 std::to_string(query.subcategory));
  }
}

// What one pass over a key's records finds, in the order the lookup walks
// them (indexes into the key's records).
struct KeyWalk {
  // An index no record can have, since 0 is a real match on the key's first record.
  static constexpr std::size_t NONE = SIZE_MAX;
  std::size_t first_match = NONE;
  std::vector<std::size_t> later_matches;
  // The first records that differ in 1, 2, 3 and 4 selectors, at most
  // NEAREST_SHOWN of each.
  std::array<std::vector<std::size_t>, SELECTOR_COUNT> nearest;
  // The other triples filed under the key, each with its first record.
  std::vector<std::pair<Triple, std::size_t>> others;
};

// Matching looks at the selectors alone and not at the triple, because the lookup also walks the
// records of other triples that share the key. The first full match may therefore belong to a
// triple other than the one asked for.
KeyWalk walk_key_records(const std::vector<RateRecord>& records, const Query& query,
                         const std::array<std::string_view, SELECTOR_COUNT>& given) {
  const Triple wanted{query.category, query.subcategory, query.code};
  KeyWalk walk;
  std::unordered_map<Triple, std::size_t, TripleHash> other_triples;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const RateRecord& record = records[k];
    const Triple t = triple_of(record);
    // The map only tells whether a triple was seen before; the vector keeps the triples in order
    // of first appearance, which an unordered map would lose.
    if (t != wanted && other_triples.try_emplace(t, k).second) walk.others.emplace_back(t, k);
    const auto stored = selectors_of(record);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < SELECTOR_COUNT; ++i) differing += stored[i] == given[i] ? 0 : 1;
    if (differing == 0) {
      if (walk.first_match == KeyWalk::NONE) {
        walk.first_match = k;
      } else {
        walk.later_matches.push_back(k);
      }
    } else if (walk.nearest[differing - 1].size() < NEAREST_SHOWN) {
      // Indexed by the number of differences less one, so a record with two differing selectors
      // goes into nearest[1]. A list stops at five because explain_no_match shows no more than
      // that in total.
      walk.nearest[differing - 1].push_back(k);
    }
  }
  return walk;
}

// The records of a key with their numbers in the file, and what the walk
// over them found, for the verdict.
struct KeyFindings {
  // All members but the key are references, so the objects behind them must outlive this one.
  // records[k] and positions[k] must describe the same record, as record_name and the findings
  // pair them by index.
  const Query& query;
  RateKey key;
  const std::vector<RateRecord>& records;
  const std::vector<std::uint32_t>& positions;
  const std::array<std::string_view, SELECTOR_COUNT>& given;
  const KeyWalk& walk;

  Triple wanted() const { return {query.category, query.subcategory, query.code}; }
  std::string record_name(std::size_t k) const { return "record " + std::to_string(positions[k]); }

  // The other triples of the key, whose records a lookup walks too.
  void note_shared(Findings& findings) const {
    if (walk.others.empty()) return;
    std::string shared;
    // Names the first five triples; the sentence after the loop gives the full number when there
    // are more.
    for (std::size_t i = 0; i < walk.others.size() && i < NEAREST_SHOWN; ++i) {
      const auto& [triple, first] = walk.others[i];
      shared += (i == 0 ? "" : "; ") + triple_text(triple) + " (first " + record_name(first) + ")";
    }
    if (walk.others.size() > NEAREST_SHOWN) {
      shared += "; ... (" + std::to_string(walk.others.size()) + " other triples in all)";
    }
    findings.say("key " + std::to_string(key) + " of " + triple_text(wanted()) +
                 " is shared with " + shared + ": a lookup by either triple walks the records of " +
                 "both");
  }

  // Records with the same selectors after the one found: never reached.
  void note_shadowed(Findings& findings) const {
    const std::size_t count = walk.later_matches.size();
    if (count == 0) return;
    std::vector<std::uint32_t> numbers;
    numbers.reserve(std::min(count, NEAREST_SHOWN + 1));
    // Gathers up to six numbers, one more than value_list is told to show, so that the list passed
    // on is still longer than its limit. With 12 later matches, six are gathered and " (12 in
    // all)" comes from count.
    for (std::size_t i = 0; i < count && i <= NEAREST_SHOWN; ++i) {
      numbers.push_back(positions[walk.later_matches[i]]);
    }
    std::string list = value_list(numbers, NEAREST_SHOWN);
    if (count > NEAREST_SHOWN) list += " (" + std::to_string(count) + " in all)";
    findings.say(
        (count == 1 ? "record " : "records ") + list +
        (count == 1 ? " has the same selectors but comes" : " have the same selectors but come") +
        " after it: a lookup never reaches " + (count == 1 ? "it" : "them"));
  }

  // No record with these selectors: the nearest, fewest differing first.
  void explain_no_match(Findings& findings) const {
    note_shared(findings);
    // The closing colon matters: explain_in_one_line follows it with a space instead of a bar,
    // which ties this heading to the first record listed.
    findings.say(std::to_string(records.size()) + (records.size() == 1 ? " record" : " records") +
                 " under the key, none with these four selectors; the nearest:");
    std::size_t shown = 0;
    // The limit of five holds across the groups: with two records that differ in one selector and
    // five that differ in two, both of the former and three of the latter are shown.
    for (std::size_t d = 0; d < SELECTOR_COUNT && shown < NEAREST_SHOWN; ++d) {
      for (std::size_t n = 0; n < walk.nearest[d].size() && shown < NEAREST_SHOWN; ++n, ++shown) {
        findings.say(nearest_finding(walk.nearest[d][n], d + 1));
      }
    }
  }

  std::string nearest_finding(std::size_t k, std::size_t differing) const {
    const RateRecord& record = records[k];
    const auto stored = selectors_of(record);
    std::string finding = record_name(k) + " (" + std::to_string(differing) +
                          (differing == 1 ? " selector differs" : " selectors differ") + ")";
    // The triple is added only for a record that shares the key but was filed under other numbers,
    // which the record number alone would not reveal.
    if (triple_of(record) != wanted()) finding += " of " + triple_text(triple_of(record));
    const char* separator = ": ";
    for (std::size_t i = 0; i < SELECTOR_COUNT; ++i) {
      if (stored[i] == given[i]) continue;
      finding += separator;
      separator = "; ";
      finding += "selector" + std::to_string(i + 1) + " stored " + visible_text(stored[i]) +
                 ", given " + visible_text(given[i]);
      // given holds the trimmed selector and trimming only shortens, so unequal lengths mean that
      // something was cut off.
      if (given[i].size() != query.selectors[i].size()) {
        finding += " (trimmed from " + visible_text(query.selectors[i]) + ")";
      }
    }
    return finding;
  }

  // The verdict on the record found: its status is the result.
  int explain_found(Findings& findings) const {
    // Needs a match: first_match must not be NONE, which explain checks before calling.
    const RateRecord& found = records[walk.first_match];
    const bool own = triple_of(found) == wanted();
    const std::string found_name =
        record_name(walk.first_match) +
        (own ? std::string() : ", filed as " + triple_text(triple_of(found)) + ",");
    // A deletion marker or an empty record ends the lookup even when later records have the same
    // selectors, so those are reported here. The status 0 case returns 0 without the swap hint,
    // since a record was in fact reached.
    if (found.status == STATUS_DELETED || found.status == 0) {
      findings.say(found_name + ", the first with these selectors, " +
                   (found.status == STATUS_DELETED
                        ? "is a deletion marker (result_text \"DELETE\" with value1 absent): a "
                          "lookup returns -1 and writes nothing"
                        : "holds no result (empty result_text and result_code, value1 and value2 "
                          "absent): a lookup returns 0, as for a miss"));
      note_shadowed(findings);
      note_shared(findings);
      return found.status;
    }
    // A hit under the queried triple stays plain, even when the key is shared or later records
    // repeat the selectors. A hit on another triple's record is reported, together with the
    // triples that share the key.
    if (own) {
      findings.note(found_name + " is found: status " + std::to_string(found.status));
    } else {
      findings.say(found_name + " is found: status " + std::to_string(found.status));
      note_shared(findings);
    }
    return found.status;
  }
};

}  // namespace

LookupExplainer::LookupExplainer(const RateStore& store) : store_(store) {}

// Defined after FiledKeys is complete, because destroying what keys_ owns needs the full type.
LookupExplainer::~LookupExplainer() = default;

// The first call goes through the whole store and sorts it; later calls reuse the index, so it
// does not follow changes made to the store afterwards. Queries that end at an unknown category or
// subcategory never pay for it.
const FiledKeys& LookupExplainer::keys() {
  if (!keys_) keys_ = std::make_unique<FiledKeys>(store_);
  return *keys_;
}

Explanation LookupExplainer::explain(const Query& query, int lookup_result) {
  Explanation out;
  Findings findings(out);
  // A miss whose key arguments, swapped, would find a record.
  const auto miss = [&] {
    if (const auto hint = key_order_hint(store_, query)) findings.say(*hint);
    return 0;
  };
  // Each way out of explain passes through here. The explanation takes its own path through the
  // store, so this comparison is what ties it to the lookup it describes.
  const auto verdict = [&](int result) {
    out.result = result;
    if (result != lookup_result) {
      fail("internal error: the explanation of the lookup " +
           triple_text({query.category, query.subcategory, query.code}) + " gives " +
           std::to_string(result) + ", but the lookup returned " + std::to_string(lookup_result));
    }
    return out;
  };

  if (explain_unknown_values(store_, query, findings)) return verdict(miss());
  const RateKey key = make_rate_key(query.category, query.subcategory, query.code);
  // records_ and positions_ are members refilled by each call, so one explainer cannot serve two
  // threads at once.
  key_records(store_, key, records_);
  if (records_.empty()) {
    explain_missing_key(keys(), query, key, findings);
    return verdict(miss());
  }

  keys().positions(key, positions_);
  // The two lists are read in step by index: unequal lengths would put wrong numbers on records or
  // read past the end.
  if (positions_.size() != records_.size()) {
    fail("internal error: the store holds " + std::to_string(records_.size()) +
         " records under key " + std::to_string(key) + ", its index " +
         std::to_string(positions_.size()));
  }
  std::array<std::string_view, SELECTOR_COUNT> given;
  for (std::size_t i = 0; i < SELECTOR_COUNT; ++i) {
    // Stored selectors are compared with the trimmed form. These are views into the query's
    // strings, which must stay alive until the findings are written.
    given[i] = trim_blanks(query.selectors[i].c_str());
  }
  const KeyWalk walk = walk_key_records(records_, query, given);
  const KeyFindings key_findings{query, key, records_, positions_, given, walk};
  if (walk.first_match == KeyWalk::NONE) {
    key_findings.explain_no_match(findings);
    return verdict(miss());
  }
  return verdict(key_findings.explain_found(findings));
}

std::string LookupExplainer::explain_in_one_line(const Query& query, int lookup_result) {
  const Explanation explanation = explain(query, lookup_result);
  std::string line;
  if (explanation.plain) return line;
  for (const std::string& finding : explanation.findings) {
    // Two findings "a" and "b" become "a | b", but "the nearest:" and "b" become "the nearest: b".
    if (!line.empty()) line += line.back() == ':' ? " " : " | ";
    line += finding;
  }
  return line;
}

}  // namespace unitrate::tool
