/*
 * Checks that a new RateStore holds nothing and that rate_store() hands 16 threads the same
 * object.
 */
#include "store/rate_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/run_together.h"

namespace unitrate {
namespace {

TEST(RateStore, StartsEmpty) {
  const RateStore store;
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_TRUE(store.categories.empty());
  EXPECT_TRUE(store.subcategories.empty());
  EXPECT_TRUE(store.dataset_tag.empty());
  EXPECT_TRUE(store.unit_system.empty());
  EXPECT_EQ(store.load_mode, 0);
}

TEST(RateStore, ThreadsArrivingTogetherGetTheOneStore) {
  constexpr int threads = 16;
  std::vector<RateStore*> seen(threads, nullptr);
  // Each thread writes only its own element of a vector sized beforehand, so the writes need no
  // lock.
  testing::run_together(threads, [&](int i) { seen[static_cast<std::size_t>(i)] = &rate_store(); });
  for (RateStore* store : seen) EXPECT_EQ(store, seen[0]);
  EXPECT_EQ(&rate_store(), seen[0]);
}

}  // namespace
}  // namespace unitrate
