// The lookup's explanation: worked out on the store that the tool loaded,
// it arrives at the result that the shared library returns for the same
// query, and says why in the words a maintainer acts on.
#include "explain/lookup_explainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/store_load.h"
#include "explain/visible_text.h"
#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unit_test_support.h"
#include "unitrate.h"

namespace unitrate::tool {
namespace {

using ::testing::HasSubstr;
using testing::tool_error_of;
using unitrate::testing::CurrentScratchDir;
using unitrate::testing::LibraryUnderTest;
using unitrate::testing::LookupOutputs;
using unitrate::testing::NONE;
using unitrate::testing::rate_record;
using unitrate::testing::write_rate_file;

// The comments number the records by position, and the expected findings name them by it, so a
// record put in the middle would shift the cases below. Records 1 and 2 share key and selectors so
// that the marker hides the later one. Records 6 to 8 are filed under two triples with one key.
void write_fixture() {
  // rate_record takes category, subcategory, code, while a lookup takes category, code,
  // subcategory; the first arguments here are in the record's order.
  write_rate_file(
      UNITRATE_FILE_NAME, {"SMP", "MET"},
      {
          rate_record(12, 3, 4567, {"C30", "Slab", "M3", "150MM"}, "Concrete", "C3045", 1.0F,
                      2.0F),                                                                   // 0
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "DELETE", "", NONE, NONE),  // 1
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "Later", "X", 1.0F, 2.0F),  // 2
          rate_record(12, 3, 4568, {"C30", "Slab", "M3", ""}, "", "AB", NONE, 0.1F),           // 3
          rate_record(12, 1, 4567, {"C30"}, "Other sub", "", 1.0F, NONE),                      // 4
          rate_record(0, 0, 1, {"Z"}, "", "", NONE, NONE),                                     // 5
          rate_record(1, 12, 5, {"S"}, "Filed as 1/12/5", "", 3.5F, NONE),                     // 6
          rate_record(2, 2, 5, {"S"}, "Filed as 2/2/5", "", 4.5F, NONE),                       // 7
          rate_record(2, 2, 5, {"T"}, "Own", "", 4.5F, NONE),                                  // 8
          rate_record(7, 1, 9, {"S\tT", "A  B", "", ""}, "Tab", "", 1450.0F, NONE),            // 9
          rate_record(7, 1, 10,
                      {"\x01X",
                       "A\xc2\xa0"
                       "B"},
                      "Odd", "", 1.0F, NONE),  // 10
      });
}

struct ExplainCase {
  const char* name;
  // In the order of the lookup's parameters, not that of rate_record.
  int category, code, subcategory;
  // C strings, because they go to the library's function as they are, with blanks and odd bytes
  // untouched.
  std::array<const char*, 4> selectors;
  std::vector<std::string> findings;  // each a part of one finding, in order
};

const ExplainCase EXPLAIN_CASES[] = {
    {"hit", 12, 4567, 3, {"C30", "Slab", "M3", "150MM"}, {"record 0 is found: status 15"}},
    {"hit with blanks around",
     12,
     4567,
     3,
     {" C30", "Slab\t", "M3", "150MM  "},
     {"record 0 is found"}},
    {"unknown category",
     99,
     1,
     0,
     {"A", "", "", ""},
     {"category 99 is in no record (categories: 0, 1, 2, 7, 12)"}},
    {"unknown subcategory",
     12,
     4567,
     5,
     {"C30", "", "", ""},
     {"subcategory 5 is in no record (subcategories: 0, 1, 2, 3, 12)"}},
    {"both unknown",
     98,
     1,
     7,
     {"", "", "", ""},
     {"category 98 is in no record", "subcategory 7 is in no record"}},
    {"code and subcategory swapped",
     12,
     3,
     4567,
     {"C30", "Slab", "M3", "150MM"},
     {"subcategory 4567 is in no record",
      "swapping code and subcategory finds a record: category 12, code 4567, subcategory 3 gives "
      "15"}},
    {"no such key, nearby codes and subcategories",
     12,
     4569,
     3,
     {"C30", "", "", ""},
     {"no record has category 12, subcategory 3, code 4569 (key 12300004569)",
      "category 12 and subcategory 3 are filed with codes 4567, 4568"}},
    {"other subcategory",
     12,
     4568,
     1,
     {"C30", "", "", ""},
     {"no record has category 12, subcategory 1, code 4568",
      "category 12 and code 4568 are filed with subcategory 3",
      "category 12 and subcategory 1 are filed with code 4567"}},
    {"selectors differ, nearest first",
     12,
     4567,
     3,
     {"C30", "Slab", "M2", "150MM"},
     {"3 records under the key, none with these four selectors; the nearest:",
      "record 0 (1 selector differs): selector3 stored \"M3\", given \"M2\"",
      "record 1 (2 selectors differ): selector1 stored \"C40\", given \"C30\"; selector3 stored "
      "\"M3\", given \"M2\""}},
    {"a trailing tab is trimmed, a trailing no-break space is not",
     12,
     4568,
     3,
     {"C30", "Slab\t", " M3\xc2\xa0\t", ""},
     {"1 record under the key",
      "record 3 (1 selector differs): selector3 stored \"M3\", given \"M3\\u{00a0}\" (trimmed "
      "from \" M3\\u{00a0}\\t\")"}},
    {"a blank where a tab is stored",
     7,
     9,
     1,
     {"S T", "A  B", "", ""},
     {"record 9 (1 selector differs): selector1 stored \"S\\tT\", given \"S T\""}},
    {"bytes that do not print",
     7,
     10,
     1,
     {"X", "A B", "", ""},
     {"record 10 (2 selectors differ): selector1 stored \"\\x01X\", given \"X\"; selector2 "
      "stored \"A\\u{00a0}B\", given \"A B\""}},
    {"deletion marker first",
     12,
     4567,
     3,
     {"C40", "Slab", "M3", "150MM"},
     {"record 1, the first with these selectors, is a deletion marker",
      "record 2 has the same selectors but comes after it: a lookup never reaches it"}},
    {"no results",
     0,
     1,
     0,
     {"Z", "", "", ""},
     {"record 5, the first with these selectors, holds no result"}},
    {"shared key: the other triple's record comes first",
     2,
     5,
     2,
     {"S", "", "", ""},
     {"record 6, filed as category 1, subcategory 12, code 5, is found: status 10",
      "key 2200000005 of category 2, subcategory 2, code 5 is shared with category 1, "
      "subcategory 12, code 5 (first record 6)"}},
    {"shared key: own record, plain", 2, 5, 2, {"T", "", "", ""}, {"record 8 is found"}},
    {"shared key: the other triple's record is found",
     1,
     5,
     12,
     {"T", "", "", ""},
     {"record 8, filed as category 2, subcategory 2, code 5, is found: status 10",
      "is shared with category 2, subcategory 2, code 5 (first record 7)"}},
    {"shared key: a miss names the other triple",
     1,
     5,
     12,
     {"U", "", "", ""},
     {"key 2200000005 of category 1, subcategory 12, code 5 is shared with category 2, "
      "subcategory 2, code 5 (first record 7)",
      "3 records under the key, none", "record 6 (1 selector differs): selector1",
      "record 7 (1 selector differs) of category 2, subcategory 2, code 5: selector1"}},
};

void PrintTo(const ExplainCase& c, std::ostream* out) { *out << c.name; }

// Each case runs with a scratch directory, fixture file and loads of its own, so no case depends
// on another.
class ExplainAgreement : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainAgreement, ArrivesAtTheLibrarysResultAndSaysWhy) {
  const ExplainCase& c = GetParam();
  // Made before the file is written and loaded, so that the fixture does not land in the directory
  // the tests were started from.
  CurrentScratchDir dir;
  write_fixture();
  LibraryUnderTest library;
  // The library and the tool each load the same file with the same tag. The explanation is worked
  // out on the tool's store and then held against the library's answer, so both loads have to
  // succeed first.
  ASSERT_EQ(library.load("SMP", 1, 0, 0), 1);
  const StoreLoad load = load_store(UNITRATE_FILE_NAME, "SMP", 1, 0);
  // Must come before the store is dereferenced for the explainer.
  ASSERT_EQ(load.result, 1);
  LookupExplainer explainer(*load.store);

  Query query;
  query.category = c.category;
  query.code = c.code;
  query.subcategory = c.subcategory;
  // The same four strings go to the explainer and to the library, untrimmed, so each side does its
  // own trimming.
  for (std::size_t i = 0; i < 4; ++i) query.selectors[i] = c.selectors[i];
  LookupOutputs out;
  // The reference result comes from the real lookup function, not from a number in the case, so
  // the cases cannot drift away from the library. A case that expects a status names it in its
  // finding text.
  const int result = library.lookup_function()(
      c.category, c.code, c.subcategory, c.selectors[0], c.selectors[1], c.selectors[2],
      c.selectors[3], out.text.data(), out.code.data(), &out.value1, &out.value2);

  // The explainer is told the library's result and throws if its own reasoning arrives at another,
  // so a disagreement already fails here.
  const Explanation explanation = explainer.explain(query, result);
  EXPECT_EQ(explanation.result, result);
  // More findings than the case lists are allowed; the case names those that matter.
  ASSERT_GE(explanation.findings.size(), c.findings.size());
  std::size_t at = 0;
  for (const std::string& part : c.findings) {
    // Looks for the parts in order, passing over findings that hold none of them. The position
    // stays on a match, so the next part may be in the same finding, but a part found only earlier
    // fails.
    while (at < explanation.findings.size() &&
           explanation.findings[at].find(part) == std::string::npos) {
      ++at;
    }
    // Running off the end means that the part is absent or out of order; the message prints all
    // findings to tell which.
    ASSERT_LT(at, explanation.findings.size())
        << "no finding (in order) holds: " << part << "\nfindings:\n"
        << ::testing::PrintToString(explanation.findings);
  }
  // A plain hit needs no words in a query's explanation column.
  EXPECT_EQ(explainer.explain_in_one_line(query, result).empty(), explanation.plain);

  // An explanation that would not arrive at the library's result is not given.
  EXPECT_THAT(tool_error_of([&] { explainer.explain(query, result == 0 ? 3 : 0); }),
              HasSubstr("internal error: the explanation of the lookup"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplainAgreement, ::testing::ValuesIn(EXPLAIN_CASES),
                         testing::CaseName());

// A key that many triples share (category i, subcategory -10 i): the
// finding names the first few and counts them, rather than listing all.
TEST(ExplainKey, SharedByManyTriplesNamesTheFirstAndCountsThem) {
  CurrentScratchDir dir;
  std::vector<RateFileRecord> records;
  for (int i = 0; i < 8; ++i) {
    // The subcategory cancels the category in the key: i * 1000000000 - 10 * i * 100000000 + 5 is
    // 5 for all eight records, though their triples differ.
    records.push_back(rate_record(i, -10 * i, 5, {"S"}, "R", "", 1.0F, NONE));
  }
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"}, records);
  const StoreLoad load = load_store(UNITRATE_FILE_NAME, "SMP", 1, 0);
  ASSERT_EQ(load.result, 1);
  LookupExplainer explainer(*load.store);
  // Category and subcategory keep their defaults; the expected finding, which begins with category
  // 1 and counts 7 others of the 8, shows that the query stands for the triple 0, 0, 5.
  Query query;
  query.code = 5;
  // No record has this selector, so the lookup misses, which is why 0 is given as the result below
  // without asking the library.
  query.selectors[0] = "T";
  const Explanation explanation = explainer.explain(query, 0);
  EXPECT_THAT(
      explanation.findings,
      ::testing::Contains(::testing::AllOf(
          HasSubstr("is shared with category 1, subcategory -10, code 5 (first record 1); "),
          HasSubstr("category 5, subcategory -50, code 5 (first record 5); ... (7 other "
                    "triples in all): a lookup by either triple"))));
}

TEST(VisibleText, ShowsWhatCannotBeSeen) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"", "\"\""},
      {"A B ", "\"A B \""},
      {"a\tb\r\n", "\"a\\tb\\r\\n\""},
      {"q\"\\", "\"q\\\"\\\\\""},
      {std::string("\x00\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
      {"\xff\xc3", "\"\\xff\\xc3\""},                  // not UTF-8
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // UTF-8 letters stay
      {"\xc2\xa0\xe2\x80\x8b\xef\xbb\xbf", "\"\\u{00a0}\\u{200b}\\u{feff}\""},
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.bytes), c.shown);
}

}  // namespace
}  // namespace unitrate::tool
