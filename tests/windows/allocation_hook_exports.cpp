// The two extra exports of the test build of unitrate.dll that replaces
// the global operator new (tests/robustness/allocation_failure.cpp): a C
// host arms and disarms the failure through them.
#include <cstddef>

#include "allocation_failure.h"

// From now on allocation number k of the DLL fails (persistent: and every
// one after it).
extern "C" __declspec(dllexport) void __cdecl unitrate_test_fail_allocation(unsigned k,
                                                                            int persistent) {
  unitrate::testing::fail_allocation(k, persistent != 0 ? unitrate::testing::FailureKind::persistent
                                                        : unitrate::testing::FailureKind::once);
}

// Stops failing; whether the armed allocation was reached.
extern "C" __declspec(dllexport) int __cdecl unitrate_test_stop_failing() {
  return unitrate::testing::stop_failing().failure_reached ? 1 : 0;
}
