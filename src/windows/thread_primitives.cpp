// The POSIX thread functions that MinGW-w64's static runtime calls inside
// unitrate.dll, over Win32 primitives that leave nothing behind when the
// DLL is unloaded. Defined here, they keep winpthread out of the DLL.
//
// The callers, compiled for the posix thread model: libgcc's DWARF-2
// unwinder (x86: crtbegin registers the DLL's unwind tables with it when
// the DLL is loaded), libgcc's emulated TLS (the C++ runtime's per-thread
// exception state) and libstdc++'s emergency exception pool. They use
// pthread_once, plain mutexes and one key; nothing else.
//
// winpthread, linked statically, gives a thread it did not create a record
// the first time that thread runs a pthread_once routine or uses a key: a
// duplicate of the thread's handle and an event, kept in a TLS slot that
// each copy of winpthread allocates. The record goes at that thread's exit,
// the slot never. On x86 the loading thread runs such a routine at every
// LoadLibrary, so each load and unload cycle left two handles and a TLS
// index behind, until the process had no TLS index left (after about
// 1080 cycles under Wine) and winpthread aborted it.
//
// Here a once and a mutex are a slim reader/writer lock's word (no handle,
// nothing to free); a key is a fiber-local storage index, whose callback
// runs the key's destructor at a thread's exit, and which the DLL frees
// when it is unloaded (freeing it runs the destructor for every thread's
// value).
#include <windows.h>

#include <pthread.h>

#include <cerrno>
#include <cstdlib>

static_assert(sizeof(pthread_mutex_t) == sizeof(SRWLOCK) &&
                  alignof(pthread_mutex_t) >= alignof(SRWLOCK),
              "a mutex holds a slim reader/writer lock");

namespace {

// ---- pthread_once: 0 (PTHREAD_ONCE_INIT) not run, RUNNING, DONE ----

constexpr LONG RUNNING = 2;
constexpr LONG DONE = 1;

SRWLOCK once_lock = SRWLOCK_INIT;
CONDITION_VARIABLE once_finished = CONDITION_VARIABLE_INIT;

// ---- keys ----

// emutls makes one key; a few more cost nothing.
constexpr unsigned MAX_KEYS = 4;

struct Key {
  DWORD index = FLS_OUT_OF_INDEXES;
  void (*destructor)(void*) = nullptr;
};

Key keys[MAX_KEYS];
SRWLOCK keys_lock = SRWLOCK_INIT;
unsigned key_count = 0;

// A fiber-local storage callback is WINAPI (stdcall on x86) and gets the
// value only, so each key has its own.
template <unsigned N>
void WINAPI run_destructor(void* value) {
  if (value != nullptr && keys[N].destructor != nullptr) keys[N].destructor(value);
}

constexpr PFLS_CALLBACK_FUNCTION DESTRUCTOR_CALLBACKS[MAX_KEYS] = {
    run_destructor<0>, run_destructor<1>, run_destructor<2>, run_destructor<3>};

SRWLOCK* as_lock(pthread_mutex_t* mutex) { return reinterpret_cast<SRWLOCK*>(mutex); }

// Frees the keys when the DLL is unloaded: no callback may be left that
// points into it. (At process exit this runs too, and does no harm.)
struct KeysRelease {
  KeysRelease() = default;
  KeysRelease(const KeysRelease&) = delete;
  KeysRelease& operator=(const KeysRelease&) = delete;
  ~KeysRelease() {
    AcquireSRWLockExclusive(&keys_lock);
    for (unsigned i = 0; i < key_count; ++i) {
      FlsFree(keys[i].index);
      keys[i] = Key{};
    }
    key_count = 0;
    ReleaseSRWLockExclusive(&keys_lock);
  }
};

KeysRelease keys_release;

}  // namespace

extern "C" {

int pthread_once(pthread_once_t* once, void (*routine)(void)) {
  if (InterlockedCompareExchange(once, DONE, DONE) == DONE) return 0;
  AcquireSRWLockExclusive(&once_lock);
  while (*once == RUNNING) SleepConditionVariableSRW(&once_finished, &once_lock, INFINITE, 0);
  if (*once == DONE) {
    ReleaseSRWLockExclusive(&once_lock);
    return 0;
  }
  *once = RUNNING;
  ReleaseSRWLockExclusive(&once_lock);
  routine();  // unlocked: it may run other onces
  AcquireSRWLockExclusive(&once_lock);
  InterlockedExchange(once, DONE);
  ReleaseSRWLockExclusive(&once_lock);
  WakeAllConditionVariable(&once_finished);
  return 0;
}

// Plain (non-recursive) mutexes only: the callers make no other kind.
int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
  if (attributes != nullptr) return ENOTSUP;
  InitializeSRWLock(as_lock(mutex));
  return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  // A recursive or error-checking mutex made by its static initializer
  // would need winpthread's semantics: stop at once rather than take its
  // word for a lock's.
  if (*mutex == PTHREAD_RECURSIVE_MUTEX_INITIALIZER ||
      *mutex == PTHREAD_ERRORCHECK_MUTEX_INITIALIZER) {
    std::abort();
  }
  // A mutex made by PTHREAD_MUTEX_INITIALIZER becomes an unlocked lock.
  InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(mutex), nullptr,
                                    reinterpret_cast<void*>(PTHREAD_MUTEX_INITIALIZER));
  AcquireSRWLockExclusive(as_lock(mutex));
  return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
  ReleaseSRWLockExclusive(as_lock(mutex));
  return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* /*mutex*/) { return 0; }

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  AcquireSRWLockExclusive(&keys_lock);
  int result = EAGAIN;
  if (key_count < MAX_KEYS) {
    const unsigned n = key_count;
    keys[n].destructor = destructor;
    keys[n].index = FlsAlloc(DESTRUCTOR_CALLBACKS[n]);
    if (keys[n].index != FLS_OUT_OF_INDEXES) {
      *key = keys[n].index;
      ++key_count;
      result = 0;
    } else {
      keys[n] = Key{};
    }
  }
  ReleaseSRWLockExclusive(&keys_lock);
  return result;
}

// The thread's last error stays as it was: the host may still read it.
void* pthread_getspecific(pthread_key_t key) {
  const DWORD error = GetLastError();
  void* value = FlsGetValue(key);
  SetLastError(error);
  return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
  const DWORD error = GetLastError();
  const BOOL done = FlsSetValue(key, const_cast<void*>(value));
  SetLastError(error);
  return done ? 0 : ENOMEM;
}

}  // extern "C"
