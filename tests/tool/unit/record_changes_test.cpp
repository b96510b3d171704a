// diff --records: each key's lists compared as filed. Records that stay in
// order are never reported, however long the list; a record that leaves
// its place among the others is moved; the rest are removed or inserted.
#include "diff/record_changes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "commands/trial_load.h"
#include "store/rate_store.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using unitrate::testing::CurrentScratchDir;
using unitrate::testing::NONE;
using unitrate::testing::rate_record;
using unitrate::testing::write_rate_file;

// Record n of one key (12/3/4567), told apart by its selector and value.
RateFileRecord nth(int n) {
  // The value is n itself, so records with different n differ even where the rest is alike.
  return rate_record(12, 3, 4567, {"S" + std::to_string(n)}, "Text", "", static_cast<float>(n),
                     NONE);
}
// Record n stands at position n, so the expected positions in the table can be read straight from
// the numbers.
std::vector<RateFileRecord> list_of(int count) {
  std::vector<RateFileRecord> records;
  for (int n = 0; n < count; ++n) records.push_back(nth(n));
  return records;
}
// The list is taken by value, so each helper changes its own copy and calls can be nested to make
// two changes.
std::vector<RateFileRecord> with_value(std::vector<RateFileRecord> records, std::size_t at,
                                       float value) {
  records[at].value1 = value;
  return records;
}
std::vector<RateFileRecord> moved(std::vector<RateFileRecord> records, std::size_t from) {
  // A copy, because a reference into the vector would no longer name this record after the erase.
  const RateFileRecord record = records[from];
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(from));
  // The list is as long as before, so the record ends at the last position: 3 becomes 299 in a
  // list of 300.
  records.push_back(record);
  return records;
}
std::vector<RateFileRecord> inserted(std::vector<RateFileRecord> records, std::size_t at) {
  // list_of starts at 0, so the record numbered -1 equals none of those already there.
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), nth(-1));
  return records;
}

// kind, old position, new position
using SeenRecordChange = std::tuple<std::string, std::int64_t, std::int64_t>;

struct RecordCase {
  const char* name;
  std::vector<RateFileRecord> before;
  std::vector<RateFileRecord> after;
  // In the order they must be reported. A position of -1 means that the record is not in that
  // list.
  std::vector<SeenRecordChange> changes;
};

const RateFileRecord X = nth(1);
const RateFileRecord Y = nth(2);
// The same as X but for the code, so only the key keeps the two apart.
const RateFileRecord OTHER_KEY = rate_record(12, 3, 4568, {"S1"}, "Text", "", 1, NONE);

// A changed record counts as one removed and one inserted, with the removal first. Shifts are not
// reported: taking record 3 to the end moves records 4 to 299 up by one, yet only one change is
// expected. In {X, Y} to {Y, X, Y} the old pair is found again at positions 1 and 2, which leaves
// the first Y as the insertion.
const RecordCase RECORD_CASES[] = {
    {"identical lists", list_of(5), list_of(5), {}},
    {"the first and the last of 300 records changed",
     list_of(300),
     with_value(with_value(list_of(300), 0, 1000), 299, 1000),
     {{"removed", 0, -1}, {"removed", 299, -1}, {"inserted", -1, 0}, {"inserted", -1, 299}}},
    {"one of 300 records taken to the end",
     list_of(300),
     moved(list_of(300), 3),
     {{"moved", 3, 299}}},
    {"one record inserted in the middle of 300, one changed near the start",
     with_value(list_of(300), 1, 1000),
     inserted(list_of(300), 150),
     {{"removed", 1, -1}, {"inserted", -1, 1}, {"inserted", -1, 150}}},
    {"a repeat inserted before the record it repeats is no move",
     {X, Y},
     {Y, X, Y},
     {{"inserted", -1, 0}}},
    {"two records swapped: one of them moves", {X, Y}, {Y, X}, {{"moved", 0, 1}}},
    {"records of two keys, each key compared on its own", {X, OTHER_KEY, Y}, {OTHER_KEY, X, Y}, {}},
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

const char* kind_text(RecordChange::Kind kind) {
  return kind == RecordChange::Kind::removed ? "removed"
         : kind == RecordChange::Kind::moved ? "moved"
                                             : "inserted";
}

struct Compared {
  std::vector<SeenRecordChange> seen;
  RecordComparison comparison;
};

// Both lists go through real files and stores, so the comparison sees records as they are loaded.
// The file names are relative, so the caller must have a scratch directory in place.
Compared compare_files(const std::vector<RateFileRecord>& before,
                       const std::vector<RateFileRecord>& after) {
  write_rate_file("old.dat", {"SMP", "MET"}, before);
  write_rate_file("new.dat", {"SMP", "MET"}, after);
  RateStore old_store;
  RateStore new_store;
  trial_load(old_store, "old.dat", "SMP", 1, 0);
  trial_load(new_store, "new.dat", "SMP", 1, 0);
  Compared compared;
  compared.comparison =
      for_each_record_change(old_store, new_store, [&](const RecordChange& change) {
        // The fields are copied out as plain text and numbers, which lets a whole run be compared
        // with the table in one step.
        compared.seen.emplace_back(kind_text(change.kind), change.before, change.after);
      });
  return compared;
}

class RecordChanges : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordChanges, NameOnlyTheRecordsThatLeaveTheirPlace) {
  const RecordCase& c = GetParam();
  // Must exist before the files are written and stay until the comparison is done.
  CurrentScratchDir dir;
  const Compared compared = compare_files(c.before, c.after);
  EXPECT_EQ(compared.seen, c.changes);
  // Zero shows that none of these lists, not even those of 300 records, fell back to pairing
  // repeats in order.
  EXPECT_EQ(compared.comparison.keys_in_repeat_order, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordChanges, ::testing::ValuesIn(RECORD_CASES),
                         testing::CaseName());

// Thousands of equal records on both sides make too many equal pairs to
// chain them all: the repeats are paired in their order, which keeps them
// all here, and the comparison says it was made that way.
TEST(RecordChanges, RepeatsBeyondTheLimitArePairedInOrderAndSaidSo) {
  CurrentScratchDir dir;
  // 6000 equal records on each side make 36 million equal pairs for a single key.
  std::vector<RateFileRecord> before(6000, X);
  std::vector<RateFileRecord> after = before;
  // One record that only the old list has goes in front and one that only the new list has goes at
  // the end, so each repeat shifts by one place. The result must still be just these two changes,
  // at 0 and 6000.
  before.insert(before.begin(), nth(7));
  after.push_back(nth(8));
  const Compared compared = compare_files(before, after);
  EXPECT_EQ(compared.seen,
            (std::vector<SeenRecordChange>{{"removed", 0, -1}, {"inserted", -1, 6000}}));
  EXPECT_EQ(compared.comparison.keys_in_repeat_order, 1);
  // The comparison also names the key it handled this way. The tuple has the code before the
  // subcategory, so 12/3/4567 appears as 12, 4567, 3.
  EXPECT_EQ(std::make_tuple(compared.comparison.category, compared.comparison.code,
                            compared.comparison.subcategory),
            std::make_tuple(12, 4567, 3));
}

}  // namespace
}  // namespace unitrate::tool
