#pragma once

#include <cstddef>

namespace unitrate::testing {

// Control of the global operator new that allocation_failure.cpp puts in
// place of the runtime's in a test program. Every form of operator new
// (plain, array, nothrow, aligned) counts and fails alike; the shared
// library's calls resolve to the same replacement.
enum class FailureKind {
  once,        // the k-th allocation fails, the ones after it succeed
  persistent,  // the k-th allocation and every one after it fail
};

// From now on, counting from 1, allocation number `k` fails (and, if
// persistent, all later ones too) by throwing std::bad_alloc (nothrow
// forms return nullptr).
void fail_allocation(std::size_t k, FailureKind kind);

struct AllocationReport {
  std::size_t allocations;  // attempted since fail_allocation, the failed ones included
  bool failure_reached;     // whether allocation k was attempted
};

// Stops failing and counting; says what happened since fail_allocation.
AllocationReport stop_failing();

}  // namespace unitrate::testing
