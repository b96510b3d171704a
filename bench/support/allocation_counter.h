#pragma once

#include <cstdint>

namespace unitrate::bench {

// The number of calls of the global operator new in this process so far,
// the shared library's included. Counts only in a program that links
// allocation_counter.cpp and exports its symbols to the libraries it loads.
std::uint64_t allocations() noexcept;

}  // namespace unitrate::bench
