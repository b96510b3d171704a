// Replaces the global operator new and delete of the program it is linked
// into. Unarmed, it is plain malloc and free.
#include "allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace unitrate::testing {

namespace {

// Each operator new below ends in allocate or allocate_aligned, which ask must_fail before they
// touch the heap, while the deletes release memory without looking at this state. fail_allocation
// resets and arms the shared atomics; stop_failing disarms them and reads the outcome back. They
// are constant-initialized, so allocations made before main already find them unarmed.
std::atomic<bool> armed{false};
std::atomic<bool> persistent{false};
std::atomic<bool> reached{false};
// Counted from 1. With 0, a one-time failure never matches and a persistent one hits from the
// first allocation on.
std::atomic<std::size_t> fail_at{0};
std::atomic<std::size_t> attempted{0};

// Whether this allocation is to fail.
bool must_fail() noexcept {
  if (!armed.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the old count, hence the + 1; being atomic, it gives concurrent allocations
  // distinct numbers.
  const std::size_t n = attempted.fetch_add(1, std::memory_order_relaxed) + 1;
  const std::size_t k = fail_at.load(std::memory_order_relaxed);
  // With k = 3, n = 2 passes, n = 3 fails, and n = 4 fails only when persistent.
  if (n == k || (n > k && persistent.load(std::memory_order_relaxed))) {
    reached.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

void* allocate(std::size_t size) noexcept {
  if (must_fail()) return nullptr;
  // malloc(0) may return null, which the callers would take for a failure, so an empty request
  // asks for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (must_fail()) return nullptr;
  const auto a = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
  // Windows has no posix_memalign; its aligned blocks go back through
  // _aligned_free (free_aligned below).
  return ::_aligned_malloc(size == 0 ? 1 : size, a);
#else
  void* p = nullptr;
  // posix_memalign rejects alignments below the size of a pointer, so with 8-byte pointers a
  // request for 4 is raised to 8. It reports failure by its return value, so p is used only on 0.
  return ::posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size == 0 ? 1 : size) == 0
             ? p
             : nullptr;
#endif
}

void free_aligned(void* p) noexcept {
#if defined(_WIN32)
  ::_aligned_free(p);
#else
  std::free(p);
#endif
}

void* allocate_or_throw(std::size_t size) {
  void* p = allocate(size);
  // A real malloc failure ends here as well, but leaves `reached` unset.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
  void* p = allocate_aligned(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void fail_allocation(std::size_t k, FailureKind kind) {
  attempted.store(0);
  reached.store(false);
  fail_at.store(k);
  persistent.store(kind == FailureKind::persistent);
  // Armed last, so that the calling thread's allocations are never numbered against the previous
  // settings.
  armed.store(true);
}

AllocationReport stop_failing() {
  // Disarmed before the counters are read, so the caller's own later allocations neither count nor
  // fail.
  armed.store(false);
  return {attempted.load(), reached.load()};
}

}  // namespace unitrate::testing

using unitrate::testing::allocate;
using unitrate::testing::allocate_aligned;
using unitrate::testing::allocate_aligned_or_throw;
using unitrate::testing::allocate_or_throw;
using unitrate::testing::free_aligned;

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
// Must hand back the null pointer: an exception leaving a noexcept function would terminate the
// program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  return allocate_aligned_or_throw(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocate_aligned_or_throw(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Aligned blocks need their own release path, because on Windows free cannot take memory from
// _aligned_malloc.
void operator delete(void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  free_aligned(p);
}
