// The loader on a store of its own, where the state that no entry point
// shows (tag, unit system, mode, the sets, the raw lists) can be checked.
#include "ratefile/load_rate_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "ratefile/rate_file_input.h"
#include "ratefile/rate_file_writer.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

using testing::rate_record;
using testing::write_rate_file;
using testing::write_rate_file_bytes;

// The first record has a result text, a result code and both values; the second has an empty code
// and -999 in both values, the format's absent marker. Category, subcategory and code all differ,
// so the sets and lists show which record reached them.
std::vector<RateFileRecord> two_records() {
  return {rate_record(0, 1, 100, {"A"}, "zero", "Z", 1.0F, 2.0F),
          rate_record(7, 2, 200, {"B"}, "seven", "", -999.0F, -999.0F)};
}

// Counts every record filed under the key, duplicates included, so a record loaded twice gives 2.
std::size_t list_length(const RateStore& store, int category, int subcategory, int code) {
  return records_of(store.rates, make_rate_key(category, subcategory, code)).size();
}

// A store that earlier loads already filled, to see what each outcome
// changes and what it leaves.
class LoaderOutcomes : public ::testing::Test {
 protected:
  // Leaves tag OLD, an empty unit system, mode 9 and one record with category and subcategory 5.
  // No later load in these tests uses mode 9 or category 5, so whatever survives from here is easy
  // to tell apart.
  void SetUp() override {
    write_rate_file(file, {"OLD", ""}, {rate_record(5, 5, 5, {}, "old", "", 1.0F, 1.0F)});
    ASSERT_EQ(load_rate_file(store, file.c_str(), "OLD", 0, 9, 0), 1);
  }

  // The tag is a parameter because a unit mismatch replaces the tag and nothing else; the other
  // checks hold the exact state that SetUp left.
  void expect_unchanged_since_setup(const std::string& tag) const {
    EXPECT_EQ(store.dataset_tag.view(), tag);
    EXPECT_EQ(store.unit_system.view(), "");
    EXPECT_EQ(store.load_mode, 9);
    EXPECT_EQ(store.rates.size, 1U);
    EXPECT_EQ(store.categories, (std::set<std::int32_t>{5}));
    EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{5}));
  }

  testing::ScratchDir dir;
  // Must stay declared after dir: members are initialised in declaration order, and the path comes
  // from dir.
  const std::string file = dir.rate_file();
  RateStore store;
};

// Mode 1 is asked for, yet the result is 0 and not -3: without a header the load ends before the
// mode counts.
TEST_F(LoaderOutcomes, MissingFileChangesNothing) {
  ASSERT_EQ(::remove(file.c_str()), 0);
  EXPECT_EQ(load_rate_file(store, file.c_str(), "OLD", 0, 1, 0), 0);
  expect_unchanged_since_setup("OLD");
}

TEST_F(LoaderOutcomes, EmptyAndTooShortFilesChangeNothing) {
  // The header takes 8 bytes, 4 for the tag and 4 for the unit system, so sizes 0 to 7 all fall
  // short. At size 7 the bytes "NEW\0MET" already spell what the caller asks for, and the load
  // must still give 0.
  for (std::size_t size = 0; size < 8; ++size) {
    write_rate_file_bytes(file, std::string("NEW\0MET\0", 8).substr(0, size));
    EXPECT_EQ(load_rate_file(store, file.c_str(), "NEW", 1, 1, 0), 0) << size << " bytes";
    // Not even the -3 of mode 1: there was no header to match.
    expect_unchanged_since_setup("OLD");
  }
}

// Metric 1 fits the file's MET, so -1 can only come from the tag, NEX against NEW. The comparison
// comes before anything is stored, so even the old tag survives.
TEST_F(LoaderOutcomes, TagMismatchChangesNothing) {
  write_rate_file(file, {"NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, file.c_str(), "NEX", 1, 1, 0), -1);
  expect_unchanged_since_setup("OLD");
}

// The tag is stored before the units are compared. Metric 0 against a MET file therefore leaves
// the new tag beside the old unit system, mode and records, and -2 does not mean an untouched
// store.
TEST_F(LoaderOutcomes, UnitMismatchReplacesOnlyTheTag) {
  write_rate_file(file, {"NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, file.c_str(), "NEW", 0, 1, 0), -2);
  expect_unchanged_since_setup("NEW");
}

// Both tags are trimmed before they are compared: " NEW" in the file and "NEW\t" from the caller
// both become NEW. Tag, unit system and mode are replaced, but records are added to those already
// there, hence 1 + 2 = 3 and the 5 that stays in both sets.
TEST_F(LoaderOutcomes, AcceptedLoadReplacesHeaderStateAndAddsRecords) {
  write_rate_file(file, {" NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, file.c_str(), "NEW\t", 1, 4, 0), 1);
  EXPECT_EQ(store.dataset_tag.view(), "NEW");
  EXPECT_EQ(store.unit_system.view(), "MET");
  EXPECT_EQ(store.load_mode, 4);
  EXPECT_EQ(store.rates.size, 3U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 5, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{1, 2, 5}));
}

// Here 0 means that an accepted header had no record after it, and the header state is replaced. A
// missing or short file also gives 0 but changes nothing, so the result alone does not tell the
// two apart.
TEST_F(LoaderOutcomes, HeaderOnlyStillReplacesHeaderState) {
  write_rate_file(file, {"NEW", "mm"}, {});
  EXPECT_EQ(load_rate_file(store, file.c_str(), "NEW", 0, 0, 0), 0);
  EXPECT_EQ(store.unit_system.view(), "mm");
  EXPECT_EQ(store.load_mode, 0);
  EXPECT_EQ(store.rates.size, 1U);
}

// The mode check comes after the records are filed. Nothing is rolled back on -3: the table holds
// 1 + 1 = 2 records and mode 1 is stored.
TEST_F(LoaderOutcomes, ModeFailuresKeepTheRecordsRead) {
  write_rate_file(file, {"NEW", ""}, {rate_record(3, 0, 1, {}, "three", "", 1.0F, 1.0F)});
  EXPECT_EQ(load_rate_file(store, file.c_str(), "NEW", 0, 1, 0), -3);
  EXPECT_EQ(store.rates.size, 2U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{3, 5}));
  EXPECT_EQ(store.load_mode, 1);
}

// Loading does not look for duplicates, so each key's list grows to 2, while the std::set members
// keep one of each value.
TEST(Loader, SameFileTwiceFilesEveryRecordTwiceAndEachSetValueOnce) {
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  write_rate_file(file, {"T", ""}, two_records());
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  EXPECT_EQ(list_length(store, 0, 1, 100), 2U);
  EXPECT_EQ(list_length(store, 7, 2, 200), 2U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{1, 2}));
}

TEST(Loader, RecordsOfOneTripleShareAListInFileOrder) {
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  // A record of another key lies between the two of 1/1/1, so their list has to join records that
  // are not neighbours in the file.
  write_rate_file(file, {"T", ""},
                  {rate_record(1, 1, 1, {"1st"}, "", "", 1.0F, -999.0F),
                   rate_record(2, 2, 2, {}, "", "", 1.0F, -999.0F),
                   rate_record(1, 1, 1, {"2nd"}, "", "", 1.0F, -999.0F)});
  ASSERT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  const std::vector<RateRecord> list = records_of(store.rates, make_rate_key(1, 1, 1));
  // Fatal, because the lines below index the list.
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0].selector1.view(), "1st");
  EXPECT_EQ(list[1].selector1.view(), "2nd");
}

struct FragmentCase {
  std::string name;
  // Counts the bytes kept of a 153-byte record, so 152 is the longest fragment possible.
  std::size_t fragment_size;
  int scan_only;
  int expected_result;
  bool fragment_category_gathered;
};

class TrailingFragment : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(TrailingFragment, EndsTheLoopAndIsNeverFiled) {
  const FragmentCase& c = GetParam();
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  // One whole record of category 3, then the first bytes of a record of
  // category 8.
  const std::string fragment =
      testing::record_bytes(rate_record(8, 4, 8, {}, "frag", "", 1.0F, 1.0F))
          .substr(0, c.fragment_size);
  write_rate_file(file, {"T", ""}, {rate_record(3, 0, 3, {}, "whole", "", 1.0F, 1.0F)}, fragment);
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, c.scan_only), c.expected_result);
  // Only a scan may take the category from an incomplete record. Subcategory 4 must not appear
  // even when 152 bytes contain it, and the table holds the whole record alone, or nothing after a
  // scan.
  EXPECT_EQ(store.categories.contains(8), c.fragment_category_gathered);
  EXPECT_TRUE(store.categories.contains(3));
  EXPECT_FALSE(store.subcategories.contains(4));
  EXPECT_EQ(store.rates.size, c.scan_only != 0 ? 0U : 1U);
}

// The category is a record's first 4 bytes, so a scan's answer changes between 3 bytes, which
// gather nothing, and 4, which gather category 8. A normal load ignores the fragment's category
// even at 152 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, TrailingFragment,
                         ::testing::Values(FragmentCase{"OneByte", 1, 0, 1, false},
                                           FragmentCase{"CategoryOnly", 4, 0, 1, false},
                                           FragmentCase{"AllButOneByte", 152, 0, 1, false},
                                           FragmentCase{"ScanThreeBytes", 3, 1, 1, false},
                                           FragmentCase{"ScanCategory", 4, 1, 1, true},
                                           FragmentCase{"ScanAllButOneByte", 152, 1, 1, true}),
                         [](const ::testing::TestParamInfo<FragmentCase>& info) {
                           return info.param.name;
                         });

TEST(Loader, FragmentAloneAfterTheHeaderGivesZeroAndModeChecksStillApply) {
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  // These 100 NULs are too short for a record but would read as category 0 if taken for one, so
  // the empty set below shows that they were dropped. The header itself is accepted, which is why
  // mode 1 can give -3 here.
  write_rate_file(file, {"T", ""}, {}, std::string(100, '\0'));
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 0);
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 1, 0), -3);
  EXPECT_TRUE(store.categories.empty());
}

TEST(Loader, ScanOnlyGathersCategoriesAndZeroSubcategoryButFilesNothing) {
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  write_rate_file(file, {"T", ""}, two_records());
  // A scan gathers subcategory 0 in place of the file's own 1 and 2, and returns 1 although it
  // files nothing.
  EXPECT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 1), 1);
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{0}));
}

TEST(Loader, ManyRecordsAcrossReadBlocksAreAllFiledInOrder) {
  // More records than one read block holds, with a block boundary falling
  // inside a record.
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  std::vector<RateFileRecord> records;
  for (int i = 0; i < 5000; ++i) {
    // The number i can be found again in each part that is checked: record 4321 has category 1,
    // subcategory 1, code 2160, selector1 "1", text "r4321" and value1 4321.
    records.push_back(rate_record(i % 20, i % 10, i / 2, {std::to_string(i % 2)},
                                  "r" + std::to_string(i), "", static_cast<float>(i), -999.0F));
  }
  write_rate_file(file, {"T", ""}, records);
  ASSERT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  ASSERT_EQ(store.rates.size, 5000U);
  for (int i = 0; i < 5000; ++i) {
    const std::vector<RateRecord> list =
        records_of(store.rates, make_rate_key(i % 20, i % 10, i / 2));
    // Points into list, so it is valid only until the end of this pass.
    const RateRecord* f = nullptr;
    for (const RateRecord& r : list) {
      if (r.selector1.view() == std::to_string(i % 2)) {
        f = &r;
        break;
      }
    }
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->result_text.view(), "r" + std::to_string(i));
    EXPECT_EQ(f->value1, static_cast<float>(i));
  }
}

TEST(Loader, LargeTableKeepsEveryRecordThroughASecondLoad) {
  // Enough records for a table that is written past the caches and whose
  // blocks are taken at once, each key's records spread over the file;
  // some keys keep their key fields in the overflow bytes, some labels go
  // on there. The second load
  // of the same file grows the table, which moves every record of the
  // first.
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  constexpr int RECORDS = 60'000;
  // 60,000 - 7 * 7,919 = 4,567, so keys 0 to 4566 get 8 records per load and the others 7. Two
  // records of one key lie at least 7,919 records apart in the file.
  constexpr int KEYS = 7'919;
  // The code is k itself, so no two values of k share a key even where category and subcategory
  // repeat.
  const auto key_of = [](int k) { return make_rate_key(k % 20, k % 13, k); };
  std::vector<RateFileRecord> records;
  for (int i = 0; i < RECORDS; ++i) {
    const int k = i % KEYS;
    records.push_back(rate_record(k % 20, k % 13, k, {std::to_string(i % 3), std::to_string(i * 7)},
                                  "r" + std::to_string(i), "", static_cast<float>(i), -999.0F));
    // Texts of every length up to their fields' widths: the slot used to
    // its last byte, and labels that go on in the overflow bytes.
    records.back().label1 = (std::to_string(i) + std::string(25, '-')).substr(0, i % 26);
    // Always fills the whole 25-byte field, so no NUL ends this text in the file.
    records.back().label2 = std::string(25, static_cast<char>('A' + i % 26));
  }
  write_rate_file(file, {"T", ""}, records);
  RateStore store;
  ASSERT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  // Without this check the test could pass on a small table and show nothing about a large one.
  ASSERT_TRUE(store.rates.slots.streamed) << "too few records to test a large table";
  ASSERT_EQ(load_rate_file(store, file.c_str(), "T", 0, 0, 0), 1);
  ASSERT_EQ(store.rates.size, 2U * RECORDS);
  ASSERT_TRUE(store.rates.slots.streamed);
  // Every field of every record, as the file gave it.
  for (std::uint32_t p = 0; p < store.rates.size; ++p) {
    // Positions follow the order of filing, so p % RECORDS maps the second load onto the same
    // source: position 60,005 must match records[5]. Comparing encoded bytes also compares the
    // values bit by bit.
    ASSERT_EQ(testing::record_bytes(to_file_record(filed_at(store.rates, p).record)),
              testing::record_bytes(records[p % RECORDS]))
        << p;
  }
  // Each key's list: its records of the first load in file order, then
  // those of the second.
  for (int k = 0; k < KEYS; ++k) {
    // value1 is the record's number i, which a float holds exactly at this size, so it identifies
    // the record. Key 0 expects 0, 7919 and so on up to 55433, then the same 8 values again.
    std::vector<float> values;
    for (const RateRecord& r : records_of(store.rates, key_of(k))) values.push_back(r.value1);
    std::vector<float> expected;
    for (int round = 0; round < 2; ++round) {
      for (int i = k; i < RECORDS; i += KEYS) expected.push_back(static_cast<float>(i));
    }
    ASSERT_EQ(values, expected) << k;
  }
}

// Everything that a load leaves in a store, as text, to compare two stores.
std::string store_contents(const RateStore& store) {
  std::string text = "tag " + std::string(store.dataset_tag.view()) + ", unit " +
                     std::string(store.unit_system.view()) + ", mode " +
                     std::to_string(store.load_mode) + "; categories";
  // A std::set is walked in ascending order, so the order in which values were gathered does not
  // affect the text.
  for (const std::int32_t c : store.categories) text += " " + std::to_string(c);
  text += "; subcategories";
  for (const std::int32_t s : store.subcategories) text += " " + std::to_string(s);
  // Records are written by position, so the same records filed in another order give a different
  // text.
  for (std::uint32_t i = 0; i < store.rates.size; ++i) {
    const RateRecord& r = filed_at(store.rates, i).record;
    text += "; " + std::to_string(r.category) + "/" + std::to_string(r.subcategory) + "/" +
            std::to_string(r.code) + " " + std::string(r.selector1.view()) + " " +
            std::string(r.result_text.view()) + " " + std::string(r.result_code.view()) + " " +
            std::to_string(r.value1) + " " + std::to_string(r.value2) + " status " +
            std::to_string(r.status);
  }
  return text;
}

struct InputCase {
  std::string name;
  std::string bytes;
  int metric;
  int scan_only;
};

class BytesInMemory : public ::testing::TestWithParam<InputCase> {};

// The same bytes give the same result and the same store whether the
// loader reads them from a file or from memory.
TEST_P(BytesInMemory, LoadAsTheSameFileDoes) {
  const InputCase& c = GetParam();
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  write_rate_file_bytes(file, c.bytes);
  RateStore from_file;
  RateStore from_memory;
  // The 8 bytes are a header without records, so this load returns 0 but still sets tag OLD and
  // mode 7. A second load that changes nothing then leaves these values behind, not those of a
  // fresh store.
  for (RateStore* store : {&from_file, &from_memory}) {
    // An earlier load, so that "unchanged" shows as well.
    RateFileInput earlier(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>("OLD\0\0\0\0\0"), 8));
    ASSERT_EQ(load_rate_file(*store, earlier, "OLD", 0, 7, 0), 0);
  }
  const int file_result = load_rate_file(from_file, file.c_str(), "T", c.metric, 1, c.scan_only);
  // The span only points at c.bytes, which belongs to the test parameter and outlives the input.
  RateFileInput input(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
  // Must hold for the Empty case too: an input of no bytes still counts as open.
  ASSERT_TRUE(input.is_open());
  EXPECT_EQ(input.size_hint(), c.bytes.size());
  const int memory_result = load_rate_file(from_memory, input, "T", c.metric, 1, c.scan_only);
  EXPECT_EQ(memory_result, file_result);
  EXPECT_EQ(store_contents(from_memory), store_contents(from_file));
}

// The test asks for T, so the leading blank makes both ways of reading depend on the trimming of
// the tag.
std::string two_records_file(const std::string& unit_system) {
  return encode_rate_file({" T", unit_system}, two_records());
}

// The cuts fall inside the header (5 bytes) and right after it (8 bytes). The 100 added bytes are
// an incomplete record, and the last case adds just the 4 bytes that a scan reads as category 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BytesInMemory,
    ::testing::Values(InputCase{"Empty", "", 1, 0},
                      InputCase{"EndsInTheHeader", two_records_file("MET").substr(0, 5), 1, 0},
                      InputCase{"HeaderOnly", two_records_file("MET").substr(0, 8), 1, 0},
                      InputCase{"TwoRecords", two_records_file("MET"), 1, 0},
                      InputCase{"TwoRecordsAndAFragment",
                                two_records_file("MET") + std::string(100, '\x07'), 1, 0},
                      InputCase{"OtherTag", encode_rate_file({"X", "MET"}, two_records()), 1, 0},
                      InputCase{"OtherUnits", two_records_file("mm"), 1, 0},
                      InputCase{"ScanWithACategoryFragment",
                                two_records_file("MET") + std::string("\x05\0\0\0", 4), 1, 1}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(Loader, DirectoryOrUnreadableFileGivesZero) {
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  RateStore store;
  ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
  EXPECT_EQ(load_rate_file(store, file.c_str(), "", 0, 0, 0), 0);
  // Frees the name, so that a regular file can be written at the same path.
  ASSERT_EQ(::rmdir(file.c_str()), 0);
  // The empty tag and unit system match what the caller passes, and readable records would give 1,
  // so a 0 below comes from the file mode alone.
  write_rate_file(file, {"", ""}, two_records());
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  if (::geteuid() != 0) {  // root reads whatever the mode says
    EXPECT_EQ(load_rate_file(store, file.c_str(), "", 0, 0, 0), 0);
    EXPECT_EQ(store.rates.size, 0U);
  }
}

}  // namespace
}  // namespace unitrate
