// The store's life through the shared library: first use from many
// threads, unload and reload, and what a lookup leaves untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/run_together.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::LibraryUnderTest;
using testing::LookupOutputs;
using testing::Query;
using testing::rate_record;
using testing::write_rate_file;

TEST(Lifecycle, UnloadReallyLeavesTheProcessAndReloadStartsEmpty) {
  testing::CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""},
                  {rate_record(1, 1, 1, {"S"}, "T", "", -999.0F, -999.0F)});
  LibraryUnderTest library;
  for (int cycle = 0; cycle < 3; ++cycle) {
    LookupOutputs out;
    EXPECT_EQ(testing::lookup(library, Query{1, 1, 1, "S"}, out), 0) << "cycle " << cycle;
    ASSERT_EQ(library.load("T", 0, 0, 0), 1);
    EXPECT_EQ(testing::lookup(library, Query{1, 1, 1, "S"}, out), 8);
    ASSERT_TRUE(library.is_mapped());
    library.unload();
    EXPECT_FALSE(library.is_mapped()) << "the library stayed in the process after dlclose";
    library.reload();
  }
}

TEST(Lifecycle, ThreadsMakingTheirFirstCallTogetherShareOneStore) {
  testing::CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""},
                  {rate_record(2, 0, 9, {"S"}, "", "C", -999.0F, -999.0F)});
  LibraryUnderTest library;
  constexpr int threads = 8;
  // Each thread's result of the same lookup.
  const auto results_on_every_thread = [&] {
    std::vector<int> results(threads, 99);
    testing::run_together(threads, [&](int i) {
      LookupOutputs out;
      results[static_cast<std::size_t>(i)] = testing::lookup(library, Query{2, 9, 0, "S"}, out);
    });
    return results;
  };
  for (const int result : results_on_every_thread()) EXPECT_EQ(result, 0);

  // One load, seen by lookups on every thread: there is one store.
  ASSERT_EQ(library.load("T", 0, 0, 0), 1);
  for (const int result : results_on_every_thread()) EXPECT_EQ(result, 4);
}

// A page that faults when touched, standing in for selector texts that a
// lookup must not read.
class InaccessiblePage {
 public:
  InaccessiblePage()
      : size_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))),
        page_(::mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
  ~InaccessiblePage() { ::munmap(page_, size_); }
  const char* text() const { return static_cast<const char*>(page_); }
  bool valid() const { return page_ != MAP_FAILED; }

 private:
  std::size_t size_;
  void* page_;
};

TEST(Lifecycle, LookupThatEndsBeforeTheSelectorStepReadsNoSelector) {
  testing::CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""},
                  {rate_record(1, 1, 1, {"S"}, "T", "", -999.0F, -999.0F)});
  LibraryUnderTest library;
  ASSERT_EQ(library.load("T", 0, 0, 0), 1);
  InaccessiblePage page;
  ASSERT_TRUE(page.valid());
  const char* bad = page.text();
  // Unknown category, unknown subcategory, unknown key: each ends before
  // the selectors are read, so the faulting pointers are never touched.
  for (const Query& miss : {Query{9, 1, 1, bad, bad, bad, bad}, Query{1, 1, 9, bad, bad, bad, bad},
                            Query{1, 2, 1, bad, bad, bad, bad}}) {
    LookupOutputs out;
    EXPECT_EQ(testing::lookup(library, miss, out), 0);
    EXPECT_TRUE(out.all_untouched());
  }
}

TEST(Lifecycle, LookupLeavesTheCallersTextsAsTheyWere) {
  testing::CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""},
                  {rate_record(1, 1, 1, {"S"}, "T", "", -999.0F, -999.0F)});
  LibraryUnderTest library;
  ASSERT_EQ(library.load(" T ", 0, 0, 0), 1);
  char selector[] = "  S\t";
  char tag[] = " T ";
  LookupOutputs out;
  EXPECT_EQ(testing::lookup(library, Query{1, 1, 1, selector}, out), 8);
  EXPECT_STREQ(selector, "  S\t");
  EXPECT_EQ(library.load(tag, 0, 0, 0), 1);
  EXPECT_STREQ(tag, " T ");
}

}  // namespace
}  // namespace unitrate
