#include "store/rate_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
  std::atomic<int> waiting{threads};
  std::vector<RateStore*> seen(threads, nullptr);
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) {
    pool.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      seen[static_cast<std::size_t>(i)] = &rate_store();
    });
  }
  for (std::thread& t : pool) t.join();
  for (RateStore* store : seen) EXPECT_EQ(store, seen[0]);
  EXPECT_EQ(&rate_store(), seen[0]);
}

}  // namespace
}  // namespace unitrate
