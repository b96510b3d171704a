/* The public header from plain C: declarations, macros and linkage, and
 * one load and lookup through the shared library. */
#define _XOPEN_SOURCE 700 /* mkdtemp */

#include "unitrate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unistd.h>

/* Counted by CHECK and read once at the end of main, so one failed check neither hides the later
   ones nor skips the cleanup. */
static int failures = 0;

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* Shifts and masks put the lowest byte first whatever the host's own order: 42 becomes 2A 00 00
   00. */
static void put_int32(unsigned char *at, unsigned long bits) {
  at[0] = (unsigned char)(bits & 0xFF);
  at[1] = (unsigned char)((bits >> 8) & 0xFF);
  at[2] = (unsigned char)((bits >> 16) & 0xFF);
  at[3] = (unsigned char)((bits >> 24) & 0xFF);
}

/* "UCE.DAT" with tag "C89", metric, and one record: category 3,
 * subcategory 1, code 42, selectors "A" "" "" "", result text "rate",
 * result code "99", value1 2.5, value2 absent. */
static int write_sample(void) {
  unsigned char file[8 + 153];
  FILE *out;
  /* Zero bytes leave the fields not set below as empty texts, the last three selectors among them. */
  memset(file, 0, sizeof file);
  memcpy(file, "C89\0MET\0", 8);
  put_int32(file + 8 + 0, 3);
  put_int32(file + 8 + 29, 1);
  put_int32(file + 8 + 33, 42);
  file[8 + 37] = 'A';
  memcpy(file + 8 + 110, "rate", 4);
  memcpy(file + 8 + 139, "99", 2);
  put_int32(file + 8 + 145, 0x40200000UL); /* 2.5f */
  put_int32(file + 8 + 149, 0xC479C000UL); /* -999.0f: absent */
  out = fopen("UCE.DAT", "wb");
  if (out == NULL) return 0;
  if (fwrite(file, 1, sizeof file, out) != sizeof file) {
    fclose(out);
    return 0;
  }
  /* Buffered bytes may be written out only here, so a failed close also counts as a failed write. */
  return fclose(out) == 0;
}

int main(void) {
  char dir[] = "/tmp/unitrate-c-api-XXXXXX";
  char text[UNITRATE_TEXT_BUFFER_SIZE + 3];
  char code[UNITRATE_CODE_BUFFER_SIZE + 3];
  float value1 = 0.0f;
  float value2 = 7.0f;
  int status;

  if (mkdtemp(dir) == NULL || chdir(dir) != 0) {
    perror("scratch directory");
    return 2;
  }
  /* The header's name for the file is the one the library reads. */
  CHECK(strcmp(UNITRATE_FILE_NAME, "UCE.DAT") == 0);
  CHECK(load_unit_rate_data("C89", 1, 0, 0) == 0); /* no file yet */
  CHECK(write_sample());
  CHECK(load_unit_rate_data("c89", 1, 0, 0) == -1);
  CHECK(load_unit_rate_data("C89", 0, 0, 0) == -2);
  CHECK(load_unit_rate_data("C89", 1, 1, 0) == -3);

  memset(text, '#', sizeof text);
  memset(code, '#', sizeof code);
  status = get_unit_rate_data(3, 42, 1, " A ", "", "", "", text, code, &value1, &value2);
  CHECK(status == (UNITRATE_HAS_RESULT_TEXT | UNITRATE_HAS_RESULT_CODE | UNITRATE_HAS_VALUE1));
  CHECK(memcmp(text, "rate                        ", 28) == 0 && text[28] == '\0');
  CHECK(text[29] == '#');
  CHECK(memcmp(code, "99   ", 5) == 0 && code[5] == '\0' && code[6] == '#');
  CHECK(value1 == 2.5f);
  CHECK(value2 == 7.0f);
  CHECK(get_unit_rate_data(3, 42, 1, "B", "", "", "", text, code, &value1, &value2) == 0);

  remove("UCE.DAT");
  if (chdir("/") == 0) rmdir(dir);
  if (failures != 0) return 1;
  puts("c api: ok");
  return 0;
}
