/* A plain C host for unitrate.dll, run under Wine by the tests, for the
 * store's life in a Windows process:
 *   - 16 threads make their first call at the same moment; all then use
 *     the one store that one of them created;
 *   - 100 LoadLibrary/FreeLibrary cycles, each starting with an empty
 *     store, without growth of the process's committed memory, of its
 *     handles or of its TLS indices (a process has about a thousand).
 *
 *   lifecycle_host.exe PATH\TO\unitrate.dll
 */
#include "host_support.h"

#include <psapi.h>
#include <string.h>

static const char *dll_path;
static HMODULE dll;
static LoadFunction load;
static LookupFunction lookup;

static int open_library(void) {
  dll = LoadLibraryA(dll_path);
  return dll != NULL && find_entry_points(dll, &load, &lookup);
}

/* ---- a rate file of one record: category 2, subcategory 0, code 5,
 * selector1 "K", result text "R", result code "C", value1 1.0, value2 2.0
 * (status 15) ---- */

static int write_rate_file(void) {
  unsigned char bytes[8 + 153];
  FILE *out;
  size_t written;
  memset(bytes, 0, sizeof bytes);
  memcpy(bytes, "LIF\0MET\0", 8);
  put_int32(bytes + 8 + 0, 2);
  put_int32(bytes + 8 + 33, 5);
  bytes[8 + 37] = 'K';
  bytes[8 + 110] = 'R';
  bytes[8 + 139] = 'C';
  put_int32(bytes + 8 + 145, 0x3F800000UL);
  put_int32(bytes + 8 + 149, 0x40000000UL);
  out = fopen("UCE.DAT", "wb");
  if (out == NULL) return 0;
  written = fwrite(bytes, 1, sizeof bytes, out);
  return fclose(out) == 0 && written == sizeof bytes;
}

/* Whether no one holds the rate file open: it opens without sharing. */
static int rate_file_closed(void) {
  HANDLE file = CreateFileA("UCE.DAT", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

/* The one record's lookup: 15 with its outputs, or 0 before a load. */
static int look_up_record(void) {
  char text[UNITRATE_TEXT_BUFFER_SIZE];
  char code[UNITRATE_CODE_BUFFER_SIZE];
  float value1 = 0.0f;
  float value2 = 0.0f;
  int status = lookup(2, 5, 0, "K", "", "", "", text, code, &value1, &value2);
  if (status == 15 && (memcmp(text, "R                           ", 29) != 0 ||
                       memcmp(code, "C    ", 6) != 0 || value1 != 1.0f || value2 != 2.0f)) {
    return -100; /* found, with wrong outputs */
  }
  return status;
}

/* ---- 16 threads, first call at once ---- */

#define THREADS 16

static HANDLE start;      /* manual-reset: opens the gate for all */
static HANDLE first_done; /* counts the first calls */
static HANDLE load_done;  /* manual-reset: the main thread has loaded */
static LONG first_results[THREADS];
static LONG second_results[THREADS];

static DWORD WINAPI first_caller(void *argument) {
  LONG index = (LONG)(INT_PTR)argument;
  int i;
  WaitForSingleObject(start, INFINITE);
  first_results[index] = look_up_record(); /* the first call of the process */
  ReleaseSemaphore(first_done, 1, NULL);
  WaitForSingleObject(load_done, INFINITE);
  /* Lookups from every thread at once, in the store that the main thread
   * filled: the same store as their first calls used. */
  second_results[index] = 15;
  for (i = 0; i < 2000; ++i) {
    int status = look_up_record();
    if (status != 15) {
      second_results[index] = status;
      break;
    }
  }
  return 0;
}

static void check_first_calls_at_once(void) {
  HANDLE threads[THREADS];
  int i;
  start = CreateEventA(NULL, TRUE, FALSE, NULL);
  load_done = CreateEventA(NULL, TRUE, FALSE, NULL);
  first_done = CreateSemaphoreA(NULL, 0, THREADS, NULL);
  CHECK(start != NULL && load_done != NULL && first_done != NULL);
  for (i = 0; i < THREADS; ++i) {
    threads[i] = CreateThread(NULL, 0, first_caller, (void *)(INT_PTR)i, 0, NULL);
    CHECK(threads[i] != NULL);
  }
  SetEvent(start);
  for (i = 0; i < THREADS; ++i) WaitForSingleObject(first_done, INFINITE);
  /* No load yet: every first call found nothing. */
  for (i = 0; i < THREADS; ++i) CHECK(first_results[i] == 0);
  CHECK(load("LIF", 1, 0, 0) == UNITRATE_LOAD_OK);
  SetEvent(load_done);
  WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
  for (i = 0; i < THREADS; ++i) {
    CHECK(second_results[i] == 15);
    CloseHandle(threads[i]);
  }
  CloseHandle(start);
  CloseHandle(load_done);
  CloseHandle(first_done);
}

/* ---- 100 load and unload cycles ---- */

#define CYCLES 100
#define WARM_UP_CYCLES 10
/* Room for noise between two measurements; a store leaked each cycle would
 * grow the process by at least its table's 4 MiB chunk, 90 times over. */
#define MEMORY_SLACK (8UL * 1024 * 1024)
#define HANDLE_SLACK (4UL * 4) /* handle values step by 4 */
#define TLS_SLACK 4UL
/* The process's committed private memory. */
static SIZE_T private_bytes(void) {
  PROCESS_MEMORY_COUNTERS counters;
  memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

/* The value of a new handle: Windows, and Wine, give out the lowest free
 * one, so handles left open push it up. (GetProcessHandleCount says 0
 * under Wine.) */
static unsigned long next_handle_value(void) {
  HANDLE probe = CreateEventA(NULL, TRUE, FALSE, NULL);
  unsigned long value = (unsigned long)(UINT_PTR)probe;
  if (probe != NULL) CloseHandle(probe);
  return value;
}

/* The next free TLS index: TlsAlloc gives out the lowest free one, so
 * indices left allocated push it up. */
static unsigned long next_tls_index(void) {
  DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return (unsigned long)index;
}

static void check_cycles(void) {
  SIZE_T memory_after_warm_up = 0;
  unsigned long handles_after_warm_up = 0;
  unsigned long tls_after_warm_up = 0;
  SIZE_T memory;
  unsigned long handles;
  unsigned long tls;
  int cycle;
  for (cycle = 1; cycle <= CYCLES; ++cycle) {
    if (!open_library()) {
      fprintf(stderr, "cycle %d: cannot load the library\n", cycle);
      ++failures;
      return;
    }
    if (look_up_record() != 0) { /* an empty store */
      fprintf(stderr, "cycle %d: the store is not empty\n", cycle);
      ++failures;
    }
    CHECK(load("LIF", 1, 0, 0) == UNITRATE_LOAD_OK);
    CHECK(look_up_record() == 15);
    CHECK(FreeLibrary(dll));
    CHECK(GetModuleHandleA("unitrate.dll") == NULL);
    CHECK(rate_file_closed());
    if (cycle == WARM_UP_CYCLES) {
      memory_after_warm_up = private_bytes();
      handles_after_warm_up = next_handle_value();
      tls_after_warm_up = next_tls_index();
    }
  }
  memory = private_bytes();
  handles = next_handle_value();
  tls = next_tls_index();
  printf(
      "lifecycle_host: after %d and %d cycles: %lu and %lu private bytes, next handle %lu "
      "and %lu, next TLS index %lu and %lu\n",
      WARM_UP_CYCLES, CYCLES, (unsigned long)memory_after_warm_up, (unsigned long)memory,
      handles_after_warm_up, handles, tls_after_warm_up, tls);
  CHECK(memory_after_warm_up != 0 && handles_after_warm_up != 0);
  CHECK(tls_after_warm_up != TLS_OUT_OF_INDEXES);
  CHECK(memory <= memory_after_warm_up + MEMORY_SLACK);
  CHECK(handles <= handles_after_warm_up + HANDLE_SLACK);
  CHECK(tls <= tls_after_warm_up + TLS_SLACK);
}

int main(int argc, char **argv) {
  char previous[MAX_PATH];
  char dir[MAX_PATH];
  if (argc != 2) {
    fprintf(stderr, "usage: lifecycle_host PATH\\TO\\unitrate.dll\n");
    return 2;
  }
  dll_path = argv[1];
  if (!enter_scratch_dir("unitrate-lifecycle-host", previous, dir)) return 1;
  if (!write_rate_file()) {
    fprintf(stderr, "cannot write %s\\UCE.DAT\n", dir);
    return 1;
  }

  if (!open_library()) {
    fprintf(stderr, "cannot load %s\n", dll_path);
    return 1;
  }
  check_first_calls_at_once();
  CHECK(FreeLibrary(dll));
  check_cycles();

  DeleteFileA("UCE.DAT");
  leave_scratch_dir(previous, dir);
  return checks_result("lifecycle_host");
}
