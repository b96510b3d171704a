// diff's answers: for every lookup in its reach, the change it reports is
// exactly the difference between what two copies of the shared library,
// one loaded with each file, return and write.
#include "diff/answer_changes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "commands/trial_load.h"
#include "store/rate_store.h"
#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"
#include "unitrate.h"

namespace unitrate::tool {
namespace {

using unitrate::testing::bits_of;
using unitrate::testing::CurrentScratchDir;
using unitrate::testing::float_from_bits;
using unitrate::testing::LibraryUnderTest;
using unitrate::testing::LookupOutputs;
using unitrate::testing::NONE;
using unitrate::testing::rate_record;
using unitrate::testing::write_rate_file;

// A change as the cases expect it: kind, triple and first selector.
using Seen = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t, std::string>;

struct DiffCase {
  const char* name;
  // File order matters here: among records with the same key and selectors, the first one filed
  // answers.
  std::vector<RateFileRecord> before;
  std::vector<RateFileRecord> after;
  // The triple is in lookup order, category, code, subcategory, while rate_record takes the
  // subcategory second: SLAB, made from 12, 3, 4567, is listed as 12, 4567, 3.
  std::vector<Seen> changes;  // in the order diff reports them
};

const RateFileRecord SLAB = rate_record(12, 3, 4567, {"C30", "Slab"}, "Concrete", "C3045", 1, 2);
const RateFileRecord SLAB_DELETED =
    rate_record(12, 3, 4567, {"C30", "Slab"}, "DELETE", "", NONE, NONE);
const RateFileRecord SLAB_LATER = rate_record(12, 3, 4567, {"C30", "Slab"}, "Later", "X", 3, 4);
const RateFileRecord BEAM = rate_record(12, 3, 4568, {"C30"}, "Beam", "", 1.5F, NONE);
const RateFileRecord ZERO = rate_record(0, 0, 1, {"Z"}, "Zero", "", NONE, NONE);
const RateFileRecord SHARED_A = rate_record(1, 12, 5, {"S"}, "Filed as 1/12/5", "", 3.5F, NONE);
const RateFileRecord SHARED_B = rate_record(2, 2, 5, {"T"}, "Filed as 2/2/5", "", 4.5F, NONE);
const RateFileRecord OPENS_2_2 = rate_record(2, 2, 9, {"Q"}, "Opens 2 and 2", "", NONE, NONE);
const RateFileRecord SHARED_B_AS_S = rate_record(2, 2, 5, {"S"}, "Filed as 2/2/5", "", 4.5F, NONE);

// Works on a copy, so the shared constants stay as they are for the other cases.
RateFileRecord with_text(RateFileRecord record, std::string text) {
  record.result_text = std::move(text);
  return record;
}
// Used for pairs that only a comparison of bits gets right: == takes 0 and -0 as equal and a NaN
// as unequal even to itself.
RateFileRecord with_value1(RateFileRecord record, float value) {
  record.value1 = value;
  return record;
}

// Record n of the shared key 1/12/5 (selector "S<n>"), for a list longer
// than the store's table keeps of one key.
RateFileRecord long_listed(int n, const std::string& text = "") {
  return rate_record(1, 12, 5, {"S" + std::to_string(n)},
                     text.empty() ? "A" + std::to_string(n) : text, "", static_cast<float>(n),
                     NONE);
}

// Twelve records of 1/12/5 and one of 2/2/5, which shares its key; then
// one text changed, one record gone, a duplicate filed ahead of its twin,
// one record added, and 2/2/5 gone, which closes category 2 to lookups.
std::vector<RateFileRecord> long_shared_before() {
  std::vector<RateFileRecord> records;
  for (int n = 0; n < 12; ++n) records.push_back(long_listed(n));
  records.push_back(SHARED_B);
  return records;
}
std::vector<RateFileRecord> long_shared_after() {
  std::vector<RateFileRecord> records{long_listed(0), long_listed(9, "first now")};
  for (int n = 1; n < 13; ++n) {
    if (n != 5) records.push_back(long_listed(n, n == 3 ? "changed" : ""));
  }
  return records;
}
// Lookups as 1/5/12 see the list's changes, in the selectors' byte order;
// lookups as 2/5/2 lose every answer of the old list.
std::vector<Seen> long_shared_changes() {
  std::vector<Seen> changes{{"added", 1, 5, 12, "S12"},
                            {"changed", 1, 5, 12, "S3"},
                            {"removed", 1, 5, 12, "S5"},
                            {"changed", 1, 5, 12, "S9"},
                            {"removed", 1, 5, 12, "T"}};
  for (const char* s :
       {"S0", "S1", "S10", "S11", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "T"}) {
    changes.emplace_back("removed", 2, 5, 2, s);
  }
  return changes;
}

// Twelve records of 1/12/5 and a later twin of S2, which no lookup finds.
std::vector<RateFileRecord> long_with_twin() {
  std::vector<RateFileRecord> records;
  for (int n = 0; n < 12; ++n) records.push_back(long_listed(n));
  records.push_back(long_listed(2, "twin"));
  return records;
}
// The same without the first S2: its twin answers now.
std::vector<RateFileRecord> long_without_first_twin() {
  std::vector<RateFileRecord> records = long_with_twin();
  records.erase(records.begin() + 2);
  return records;
}
// Three records of the key, fewer than a long list holds.
std::vector<RateFileRecord> few_of_long_key() {
  return {long_listed(3), long_listed(2, "twin"), long_listed(20)};
}
std::vector<Seen> long_to_few_changes() {
  std::vector<Seen> changes;
  for (const char* s :
       {"S0", "S1", "S10", "S11", "S2", "S20", "S4", "S5", "S6", "S7", "S8", "S9"}) {
    const std::string selector = s;
    changes.emplace_back(selector == "S2"    ? "changed"
                         : selector == "S20" ? "added"
                                             : "removed",
                         1, 5, 12, selector);
  }
  return changes;
}

const DiffCase DIFF_CASES[] = {
    {"identical files", {SLAB, BEAM, ZERO}, {SLAB, BEAM, ZERO}, {}},
    {"a record added and one removed",
     {SLAB, ZERO},
     {SLAB, BEAM},
     {{"removed", 0, 1, 0, "Z"}, {"added", 12, 4568, 3, "C30"}}},
    {"only the filing order changed, so another record is found first",
     {SLAB, SLAB_LATER, BEAM},
     {SLAB_LATER, SLAB, BEAM},
     {{"changed", 12, 4567, 3, "C30"}}},
    {"the filing order changed between keys only", {SLAB, BEAM}, {BEAM, SLAB}, {}},
    {"a key of several records kept as it was beside a key that changed",
     {SLAB, SLAB_LATER, BEAM},
     {SLAB, SLAB_LATER, with_text(BEAM, "Beam, new")},
     {{"changed", 12, 4568, 3, "C30"}}},
    {"a record becomes a deletion marker",
     {SLAB},
     {SLAB_DELETED},
     {{"changed", 12, 4567, 3, "C30"}}},
    {"a shadowed duplicate changes", {SLAB, SLAB_LATER}, {SLAB, SLAB_DELETED}, {}},
    {"a record loses its results (status 0 answers as nothing found)",
     {ZERO},
     {with_text(ZERO, "")},
     {{"removed", 0, 1, 0, "Z"}}},
    {"a result text cut at 28 characters the same way",
     {with_text(BEAM, std::string(28, 'W'))},
     {with_text(BEAM, std::string(28, 'W') + "X")},
     {}},
    {"a value's bits change: 0 and -0, two NaNs",
     {with_value1(BEAM, 0.0F), with_value1(ZERO, float_from_bits(0x7fc00000))},
     {with_value1(BEAM, -0.0F), with_value1(ZERO, float_from_bits(0x7fc00001))},
     {{"changed", 0, 1, 0, "Z"}, {"changed", 12, 4568, 3, "C30"}}},
    // 1/12/5 and 2/2/5 share a key: once category 2 and subcategory 2 are
    // in the sets, a lookup as 2/5/2 reaches the record filed as 1/12/5.
    {"a shared key becomes reachable by the other triple",
     {SHARED_A},
     {SHARED_A, SHARED_B},
     {{"added", 1, 5, 12, "T"}, {"added", 2, 5, 2, "S"}, {"added", 2, 5, 2, "T"}}},
    {"the other triple's record with the same selectors comes first now",
     {SHARED_A, SHARED_B_AS_S},
     {SHARED_B_AS_S, SHARED_A},
     {{"changed", 1, 5, 12, "S"}, {"changed", 2, 5, 2, "S"}}},
    {"a shared key's sets shrink",
     {SHARED_A, SHARED_B},
     {SHARED_A},
     {{"removed", 1, 5, 12, "T"}, {"removed", 2, 5, 2, "S"}, {"removed", 2, 5, 2, "T"}}},
    // The key of 1/12/5 reads as 2/5/2 in decimal, the triple a host asks:
    // a record filed under another key of category 2 and subcategory 2
    // opens it, and a host's lookup of 2/5/2 finds the 1/12/5 record.
    {"a record under another key opens the decimal triple of a shared key",
     {SHARED_A},
     {SHARED_A, OPENS_2_2},
     {{"added", 2, 5, 2, "S"}, {"added", 2, 9, 2, "Q"}}},
    {"the decimal triple of a shared key closes again",
     {OPENS_2_2, SHARED_A},
     {SHARED_A},
     {{"removed", 2, 5, 2, "S"}, {"removed", 2, 9, 2, "Q"}}},
    {"an empty file against one with records", {}, {ZERO}, {{"added", 0, 1, 0, "Z"}}},
    {"a long list of a shared key changes while one of its triples closes", long_shared_before(),
     long_shared_after(), long_shared_changes()},
    {"a long list's later twin answers once the first is gone",
     long_with_twin(),
     long_without_first_twin(),
     {{"changed", 1, 5, 12, "S2"}}},
    {"a long list against a few records of its key", long_with_twin(), few_of_long_key(),
     long_to_few_changes()},
};

// GoogleTest finds this by its name and argument type and shows a failing case by its name instead
// of its raw bytes.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }

const char* kind_text(AnswerChange::Kind kind) {
  return kind == AnswerChange::Kind::added     ? "added"
         : kind == AnswerChange::Kind::removed ? "removed"
                                               : "changed";
}

// What a copy of the library returned and wrote, in a LookupAnswer.
LookupAnswer library_answer(const LibraryUnderTest& library, std::int32_t category,
                            std::int32_t code, std::int32_t subcategory,
                            const std::array<std::string, 4>& s) {
  LookupOutputs out;
  LookupAnswer answer;
  // The arguments go in as category, code, subcategory, the order of the map and the triples below
  // too.
  answer.result = library.lookup_function()(category, code, subcategory, s[0].c_str(), s[1].c_str(),
                                            s[2].c_str(), s[3].c_str(), out.text.data(),
                                            out.code.data(), &out.value1, &out.value2);
  // Copies the whole field whether or not the library wrote it; the result says which fields
  // count, and answers_differ goes by that.
  std::memcpy(answer.text, out.text.data(), sizeof answer.text);
  std::memcpy(answer.code, out.code.data(), sizeof answer.code);
  answer.value1 = out.value1;
  answer.value2 = out.value2;
  return answer;
}

class DiffAgreement : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffAgreement, ReportsExactlyWhatTheLibraryAnswersDifferently) {
  const DiffCase& c = GetParam();
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"}, c.before);
  LibraryUnderTest old_library;
  RateStore old_store;
  old_library.load("SMP", 1, 0, 0);
  trial_load(old_store, UNITRATE_FILE_NAME, "SMP", 1, 0);
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"}, c.after);
  LibraryUnderTest new_library;
  RateStore new_store;
  new_library.load("SMP", 1, 0, 0);
  trial_load(new_store, UNITRATE_FILE_NAME, "SMP", 1, 0);

  std::vector<Seen> seen;
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::array<std::string, 4>>,
           AnswerChange>
      reported;
  for_each_answer_change(old_store, new_store, [&](const AnswerChange& change) {
    seen.emplace_back(kind_text(change.kind), change.category, change.code, change.subcategory,
                      change.selectors[0]);
    reported[{change.category, change.code, change.subcategory, change.selectors}] = change;
  });
  EXPECT_EQ(seen, c.changes);

  // Every triple of either file with every selectors of either file: the
  // library's two answers differ exactly where diff says so, as it says.
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> triples;
  std::set<std::array<std::string, 4>> selectors;
  for (const auto* records : {&c.before, &c.after}) {
    for (const RateFileRecord& r : *records) {
      triples.insert({r.category, r.code, r.subcategory});
      selectors.insert({r.selector1, r.selector2, r.selector3, r.selector4});
    }
  }
  // And every triple diff reported, which the files need not name.
  for (const auto& [triple, change] : reported) {
    triples.insert({std::get<0>(triple), std::get<1>(triple), std::get<2>(triple)});
  }
  for (const auto& [category, code, subcategory] : triples) {
    for (const auto& s : selectors) {
      const LookupAnswer before = library_answer(old_library, category, code, subcategory, s);
      const LookupAnswer after = library_answer(new_library, category, code, subcategory, s);
      const auto found = reported.find({category, code, subcategory, s});
      SCOPED_TRACE(std::to_string(category) + "/" + std::to_string(code) + "/" +
                   std::to_string(subcategory) + " " + s[0]);
      ASSERT_EQ(found != reported.end(), answers_differ(before, after));
      if (found == reported.end()) continue;
      EXPECT_EQ(found->second.before.result, before.result);
      EXPECT_EQ(found->second.after.result, after.result);
      EXPECT_FALSE(answers_differ(found->second.before, before));
      EXPECT_FALSE(answers_differ(found->second.after, after));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DiffAgreement, ::testing::ValuesIn(DIFF_CASES),
                         testing::CaseName());

TEST(AnswersDiffer, ComparesOnlyWhatTheResultSaysWasWritten) {
  LookupAnswer a;
  // Only value1 counts under this result, so the text and value2 set below must make no
  // difference.
  a.result = HAS_VALUE1;
  a.value1 = 1.0F;
  LookupAnswer b = a;
  std::memcpy(b.text, "other", 5);  // not written under this result
  b.value2 = 7.0F;
  EXPECT_FALSE(answers_differ(a, b));
  // The next float above 1.0, the smallest step there is, must already count as a change.
  b.value1 = float_from_bits(bits_of(1.0F) + 1);
  EXPECT_TRUE(answers_differ(a, b));
  // The values still differ from the step before, but a deleted answer carries none, so the two
  // are equal again.
  a.result = b.result = STATUS_DELETED;
  EXPECT_FALSE(answers_differ(a, b));
}

}  // namespace
}  // namespace unitrate::tool
