/* What the plain C hosts of the Windows tests share: a count of failed
 * checks and CHECK, which adds to it and says where; the pointer types of
 * the library's two entry points and their look-up in a loaded DLL; a
 * scratch directory of their own; their last line; and the little-endian
 * int32 of the rate files they write. (The MSVC-style
 * host has no C runtime and no Windows headers, so it keeps its own.) */
#ifndef UNITRATE_TESTS_WINDOWS_HOST_SUPPORT_H
#define UNITRATE_TESTS_WINDOWS_HOST_SUPPORT_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

#include "unitrate.h"

static int failures = 0;

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* Function pointers that name their convention, as a host whose compiler
 * defaults to another one (stdcall) needs them on x86. */
typedef int(UNITRATE_CALL *LoadFunction)(const char *, int, int, int);
typedef int(UNITRATE_CALL *LookupFunction)(int, int, int, const char *, const char *, const char *,
                                           const char *, char *, char *, float *, float *);

/* The two entry points of the loaded DLL `dll`; 0 when one is missing. */
static inline int find_entry_points(HMODULE dll, LoadFunction *load, LookupFunction *lookup) {
  *load = (LoadFunction)(void (*)(void))GetProcAddress(dll, "load_unit_rate_data");
  *lookup = (LookupFunction)(void (*)(void))GetProcAddress(dll, "get_unit_rate_data");
  return *load != NULL && *lookup != NULL;
}

/* Makes the directory TEMP\NAME-PID and enters it, so that the "UCE.DAT"
 * there is this host's alone: `dir` gets its path and `previous` the
 * directory to go back to. Says so and returns 0 when it cannot. */
static inline int enter_scratch_dir(const char *name, char previous[MAX_PATH], char dir[MAX_PATH]) {
  char temp[MAX_PATH];
  if (GetTempPathA(MAX_PATH, temp) == 0 || GetCurrentDirectoryA(MAX_PATH, previous) == 0) {
    fprintf(stderr, "%s: cannot find the temporary or the current directory (error %lu)\n", name,
            (unsigned long)GetLastError());
    return 0;
  }
  snprintf(dir, MAX_PATH, "%s%s-%lu", temp, name, (unsigned long)GetCurrentProcessId());
  if (!CreateDirectoryA(dir, NULL) || !SetCurrentDirectoryA(dir)) {
    fprintf(stderr, "cannot make %s (error %lu)\n", dir, (unsigned long)GetLastError());
    return 0;
  }
  return 1;
}

/* Goes back to `previous` and removes the scratch directory `dir`, which
 * the host has emptied. */
static inline void leave_scratch_dir(const char *previous, const char *dir) {
  SetCurrentDirectoryA(previous);
  RemoveDirectoryA(dir);
}

/* The host's last line and its exit status: how many checks failed, or
 * that all passed. */
static inline int checks_result(const char *host) {
  if (failures != 0) {
    fprintf(stderr, "%s: %d check(s) failed\n", host, failures);
    return 1;
  }
  printf("%s: all checks passed\n", host);
  return 0;
}

static inline void put_int32(unsigned char *at, unsigned long bits) {
  at[0] = (unsigned char)(bits & 0xFF);
  at[1] = (unsigned char)((bits >> 8) & 0xFF);
  at[2] = (unsigned char)((bits >> 16) & 0xFF);
  at[3] = (unsigned char)((bits >> 24) & 0xFF);
}

#endif
