#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace unitrate::testing {

// Runs body(0) to body(threads - 1), each on a thread of its own, and
// returns once all have ended. No thread starts its body before every
// thread is running, so that their first steps meet as closely as the
// machine allows: the threads spin (yielding) rather than sleep, as a
// wake-up one after another would spread them out again.
template <typename Body>
void run_together(int threads, const Body& body) {
  std::atomic<int> waiting{threads};
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    pool.emplace_back([&waiting, &body, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace unitrate::testing
