/* A plain C host for a test build of unitrate.dll whose global operator
 * new can be made to fail (tests/robustness/allocation_failure.cpp, with
 * two extra exports to arm and disarm it). Every allocation of a load is
 * made to fail in turn, once and from then on; each time the load must
 * return UNITRATE_LOAD_OUT_OF_MEMORY to this host (no exception crosses
 * into it), keep the records filed before in order and findable, have
 * closed the rate file, and let a later load work.
 *
 *   out_of_memory_host.exe PATH\TO\unitrate_allocation_hook.dll
 */
#include "host_support.h"

#include <string.h>

typedef void(__cdecl *FailFunction)(unsigned, int);
typedef int(__cdecl *StopFunction)(void);

static const char *dll_path;
static HMODULE dll;
static LoadFunction load;
static LookupFunction lookup;
static FailFunction fail_allocation;
static StopFunction stop_failing;

static int open_library(void) {
  dll = LoadLibraryA(dll_path);
  if (dll == NULL || !find_entry_points(dll, &load, &lookup)) return 0;
  fail_allocation =
      (FailFunction)(void (*)(void))GetProcAddress(dll, "unitrate_test_fail_allocation");
  stop_failing = (StopFunction)(void (*)(void))GetProcAddress(dll, "unitrate_test_stop_failing");
  return fail_allocation != NULL && stop_failing != NULL;
}

/* ---- rate files ---- */

#define HEADER_SIZE 8
#define RECORD_SIZE 153
/* More records than one chunk of the store's table holds on either
 * architecture, so that a second chunk is allocated. */
#define RECORDS 26000
#define EARLIER_RECORDS 40

static unsigned char file_bytes[HEADER_SIZE + RECORD_SIZE * RECORDS];

/* Record i of a file: category base + i % 37, subcategory i % 10, code i,
 * selector1 "S<i % 100>", result text "T<i>", value1 i; each has a key of
 * its own. */
static int category_of(int base, int i) { return base + i % 37; }

static void encode_record(unsigned char *at, int base, int i) {
  memset(at, 0, RECORD_SIZE);
  put_int32(at + 0, (unsigned long)category_of(base, i));
  put_int32(at + 29, (unsigned long)(i % 10));
  put_int32(at + 33, (unsigned long)i);
  snprintf((char *)at + 37, 4, "S%d", i % 100);
  snprintf((char *)at + 110, 29, "T%d", i);
  put_int32(at + 145, (unsigned long)i); /* a tiny positive float: present */
  put_int32(at + 149, 0xC479C000UL);     /* -999.0: absent */
}

static int write_rate_file(const char *path, const char *tag, int base, int count) {
  FILE *out;
  size_t size = HEADER_SIZE + (size_t)RECORD_SIZE * (size_t)count;
  size_t written;
  int i;
  memset(file_bytes, 0, HEADER_SIZE);
  memcpy(file_bytes, tag, strlen(tag));
  memcpy(file_bytes + 4, "MET", 3);
  for (i = 0; i < count; ++i) encode_record(file_bytes + HEADER_SIZE + RECORD_SIZE * i, base, i);
  out = fopen(path, "wb");
  if (out == NULL) return 0;
  written = fwrite(file_bytes, 1, size, out);
  return fclose(out) == 0 && written == size;
}

/* Whether record i of a file is found with its own outputs. */
static int found(int base, int i) {
  char text[29];
  char code[6];
  char selector[8];
  char expected[29];
  float value1 = 0.0f;
  float value2 = 0.0f;
  snprintf(selector, sizeof selector, "S%d", i % 100);
  if (lookup(category_of(base, i), i, i % 10, selector, "", "", "", text, code, &value1, &value2) !=
      (UNITRATE_HAS_RESULT_TEXT | UNITRATE_HAS_VALUE1)) {
    return 0;
  }
  snprintf(expected, sizeof expected, "T%-27d", i);
  return memcmp(text, expected, sizeof text) == 0;
}

/* A load of the rate file in directory `dir`. */
static int load_in(const char *dir, const char *tag) {
  if (!SetCurrentDirectoryA(dir)) return 99;
  return load(tag, 1, 0, 0);
}

/* Whether no other program holds the rate file: it opens without sharing. */
static int rate_file_closed(void) {
  HANDLE file = CreateFileA("new\\UCE.DAT", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

/* ---- the sweep ---- */

/* A directory of this host's own, with the earlier file in old\ and the
 * large one in new\. */
static char scratch[MAX_PATH];
static char scratch_old[MAX_PATH];
static char scratch_new[MAX_PATH];

/* Each allocation of a load on top of an earlier one fails in turn, in a
 * fresh copy of the library; returns how many allocations the load made. */
static unsigned sweep(int persistent) {
  unsigned k;
  for (k = 1;; ++k) {
    int result;
    int filed;
    int i;
    if (!open_library()) {
      fprintf(stderr, "cannot load %s\n", dll_path);
      ++failures;
      return 0;
    }
    CHECK(load_in(scratch_old, "OLD") == UNITRATE_LOAD_OK);
    fail_allocation(k, persistent);
    result = load_in(scratch_new, "NEW");
    SetCurrentDirectoryA(scratch);
    if (!stop_failing()) {
      CHECK(result == UNITRATE_LOAD_OK);
      CHECK(found(0, RECORDS - 1));
      FreeLibrary(dll);
      return k - 1;
    }
    if (result != UNITRATE_LOAD_OUT_OF_MEMORY) {
      fprintf(stderr, "allocation %u failed: load returned %d\n", k, result);
      ++failures;
    }
    CHECK(rate_file_closed());
    /* The earlier load's records, and a first part of this one's, in
     * file order: record i is there only if every record before it is. */
    for (i = 0; i < EARLIER_RECORDS; ++i) CHECK(found(1000, i));
    for (filed = 0; filed < RECORDS && found(0, filed);) ++filed;
    for (i = filed; i < RECORDS; i += 211) CHECK(!found(0, i));
    /* A later load works and makes every record findable. */
    CHECK(load_in(scratch_new, "NEW") == UNITRATE_LOAD_OK);
    SetCurrentDirectoryA(scratch);
    for (i = 0; i < RECORDS; i += 97) CHECK(found(0, i));
    CHECK(found(0, RECORDS - 1));
    FreeLibrary(dll);
    if (failures != 0) {
      fprintf(stderr, "(allocation %u of the load failed%s)\n", k,
              persistent ? ", and all after" : "");
      return k;
    }
  }
}

int main(int argc, char **argv) {
  char previous[MAX_PATH];
  char path[MAX_PATH];
  unsigned once;
  unsigned always;
  if (argc != 2) {
    fprintf(stderr, "usage: out_of_memory_host PATH\\TO\\unitrate_allocation_hook.dll\n");
    return 2;
  }
  dll_path = argv[1];
  if (!enter_scratch_dir("unitrate-oom-host", previous, scratch)) return 1;
  snprintf(scratch_old, sizeof scratch_old, "%s\\old", scratch);
  snprintf(scratch_new, sizeof scratch_new, "%s\\new", scratch);
  if (!CreateDirectoryA(scratch_old, NULL) || !CreateDirectoryA(scratch_new, NULL)) {
    fprintf(stderr, "cannot make %s and %s\n", scratch_old, scratch_new);
    return 1;
  }
  snprintf(path, sizeof path, "%s\\UCE.DAT", scratch_old);
  CHECK(write_rate_file(path, "OLD", 1000, EARLIER_RECORDS));
  snprintf(path, sizeof path, "%s\\UCE.DAT", scratch_new);
  CHECK(write_rate_file(path, "NEW", 0, RECORDS));

  once = failures == 0 ? sweep(0) : 0;
  always = failures == 0 ? sweep(1) : 0;

  DeleteFileA(path);
  snprintf(path, sizeof path, "%s\\UCE.DAT", scratch_old);
  DeleteFileA(path);
  RemoveDirectoryA(scratch_old);
  RemoveDirectoryA(scratch_new);
  leave_scratch_dir(previous, scratch);
  /* A load of this size makes a good number of allocations, and fails
   * after as many once as from then on. */
  CHECK(once > 10 && always == once);
  if (failures != 0) return 1;
  printf("out_of_memory_host: each of %u allocations of a load failed in turn: all checks passed\n",
         once);
  return 0;
}
