/* What the plain C hosts of the Windows tests share: a count of failed
 * checks and CHECK, which adds to it and says where; the pointer types of
 * the library's two entry points and their look-up in a loaded DLL; and
 * the little-endian int32 of the rate files they write. (The MSVC-style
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

static inline void put_int32(unsigned char *at, unsigned long bits) {
  at[0] = (unsigned char)(bits & 0xFF);
  at[1] = (unsigned char)((bits >> 8) & 0xFF);
  at[2] = (unsigned char)((bits >> 16) & 0xFF);
  at[3] = (unsigned char)((bits >> 24) & 0xFF);
}

#endif
