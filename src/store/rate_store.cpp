#include "store/rate_store.h"

#if defined(_WIN32)
#  include <windows.h>

#  include <cstdlib>
#  include <new>
#endif

namespace unitrate {

RateStore::~RateStore() {
  clear(rates);
  categories.clear();
  subcategories.clear();
}

#if defined(_WIN32)

// On Windows the store is made once through InitOnceExecuteOnce instead
// of as a function-local static. MinGW's C++ runtime guards such a static
// with winpthread's once, mutex and condition variable, and winpthread
// gives the calling thread handles that FreeLibrary never releases. The
// MinGW DLL links no winpthread at all (windows/thread_primitives.cpp has
// the few thread functions that the runtime calls; a guarded static would
// pull in more, and the link would fail on the duplicates). The store is
// still made on the first call, by one thread while the others wait, and
// destroyed by the DLL's exit-time handlers.
namespace {

alignas(RateStore) unsigned char store_bytes[sizeof(RateStore)];
INIT_ONCE store_once = INIT_ONCE_STATIC_INIT;

RateStore* the_store() noexcept { return std::launder(reinterpret_cast<RateStore*>(store_bytes)); }

void destroy_store() { the_store()->~RateStore(); }

// Making the store allocates nothing; should it ever throw, the exception
// must not unwind through InitOnceExecuteOnce: the creation then counts as
// failed, and the next call tries again.
BOOL CALLBACK create_store(INIT_ONCE* /*once*/, void* /*parameter*/, void** /*context*/) {
  try {
    new (store_bytes) RateStore();
  } catch (...) {
    return FALSE;
  }
  std::atexit(destroy_store);
  return TRUE;
}

}  // namespace

RateStore& rate_store() {
  if (!InitOnceExecuteOnce(&store_once, create_store, nullptr, nullptr)) throw std::bad_alloc();
  return *the_store();
}

#else

// A namespace-scope object, not a function-local static: no guard to test
// on each call, and never a unique global symbol (which a static in an
// inline function may become, and which keeps a shared library from ever
// being unloaded). Making it allocates nothing.
RateStore process_store;

#endif

}  // namespace unitrate
