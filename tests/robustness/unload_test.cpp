// Unloading: hundreds of load / dlclose / dlopen cycles. Each time the
// library leaves the process, comes back with an empty store, and the
// process keeps no memory and no descriptor of the cycles before.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC installs no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr bool UNDER_ASAN = true;
#else
constexpr bool UNDER_ASAN = false;
#endif

#include "open_descriptors.h"
#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::LookupOutputs;
using testing::Query;
using testing::rate_record;

// Bytes the program has allocated and not yet freed.
std::size_t live_heap_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(Unload, HundredsOfCyclesLeaveNothingBehind) {
  testing::CurrentScratchDir dir;
  // A store of some 2,000 records: about half a megabyte that would stay
  // behind at every cycle if unloading kept it.
  std::vector<RateFileRecord> records;
  for (int i = 0; i < 2000; ++i) {
    records.push_back(rate_record(i % 9, i % 10, i, {"S"}, "text", "C", 1.0F, 2.0F));
  }
  testing::write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, records);
  const Query hit{5, 1004, 4, "S"};

  testing::LibraryUnderTest library;
  constexpr int warm_up = 20;
  constexpr int cycles = 300;
  std::set<int> descriptors;
  std::size_t heap = 0, resident = 0;
  for (int cycle = 0; cycle < warm_up + cycles; ++cycle) {
    if (cycle == warm_up) {
      descriptors = testing::open_descriptors();
      heap = live_heap_bytes();
      resident = resident_bytes();
    }
    LookupOutputs before, after;
    ASSERT_EQ(testing::lookup(library, hit, before), 0) << "cycle " << cycle << ": not empty";
    ASSERT_EQ(library.load("T", 0, 0, 0), 1);
    ASSERT_EQ(testing::lookup(library, hit, after), 15);
    library.unload();
    ASSERT_FALSE(library.is_mapped()) << "cycle " << cycle << ": still in the process";
    library.reload();
  }
  EXPECT_EQ(testing::open_descriptors(), descriptors);
  const std::size_t heap_now = live_heap_bytes();
  const std::size_t resident_now = resident_bytes();
  RecordProperty("live_heap_growth_bytes",
                 std::to_string(static_cast<long long>(heap_now) - static_cast<long long>(heap)));
  RecordProperty("resident_growth_bytes", std::to_string(static_cast<long long>(resident_now) -
                                                         static_cast<long long>(resident)));
  EXPECT_LT(heap_now, heap + 256 * 1024) << "live heap grew from " << heap << " to " << heap_now;
  // ASan keeps freed memory in quarantine, so resident memory says
  // nothing there; the live heap above does.
  if (!UNDER_ASAN) {
    EXPECT_LT(resident_now, resident + 8 * 1024 * 1024)
        << "resident memory grew from " << resident << " to " << resident_now;
  }
}

}  // namespace
}  // namespace unitrate
