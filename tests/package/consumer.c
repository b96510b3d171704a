/* A tiny host built against an installed unitrate: writes a one-record
 * "UCE.DAT" into the current directory, loads it and looks the record up
 * through the installed shared library. Exits 0 when every answer is
 * right. */
#include <stdio.h>
#include <string.h>

#include <unitrate.h>

static void put_int32(unsigned char *at, unsigned long bits) {
  at[0] = (unsigned char)(bits & 0xFF);
  at[1] = (unsigned char)((bits >> 8) & 0xFF);
  at[2] = (unsigned char)((bits >> 16) & 0xFF);
  at[3] = (unsigned char)((bits >> 24) & 0xFF);
}

/* Tag "PKG", metric; category 7, subcategory 2, code 123, selector1 "S",
 * result text "T", result code "C", value1 1.5, value2 -2.0. */
static int write_rate_file(void) {
  unsigned char file[8 + 153];
  FILE *out;
  size_t written;
  memset(file, 0, sizeof file);
  memcpy(file, "PKG\0MET\0", 8);
  put_int32(file + 8 + 0, 7);
  put_int32(file + 8 + 29, 2);
  put_int32(file + 8 + 33, 123);
  file[8 + 37] = 'S';
  file[8 + 110] = 'T';
  file[8 + 139] = 'C';
  put_int32(file + 8 + 145, 0x3FC00000UL); /* 1.5f */
  put_int32(file + 8 + 149, 0xC0000000UL); /* -2.0f */
  out = fopen("UCE.DAT", "wb");
  if (out == NULL) return 0;
  written = fwrite(file, 1, sizeof file, out);
  return fclose(out) == 0 && written == sizeof file;
}

int main(void) {
  char text[UNITRATE_TEXT_BUFFER_SIZE];
  char code[UNITRATE_CODE_BUFFER_SIZE];
  char expected_text[UNITRATE_TEXT_BUFFER_SIZE];
  char expected_code[UNITRATE_CODE_BUFFER_SIZE];
  float value1 = 0.0f;
  float value2 = 0.0f;
  int loaded;
  int status;

  if (!write_rate_file()) {
    fprintf(stderr, "cannot write UCE.DAT\n");
    return 1;
  }
  sprintf(expected_text, "%-28s", "T");
  sprintf(expected_code, "%-5s", "C");
  loaded = load_unit_rate_data("PKG", 1, 0, 0);
  status = get_unit_rate_data(7, 123, 2, "S", "", "", "", text, code, &value1, &value2);
  if (loaded != 1 || status != 15 || memcmp(text, expected_text, sizeof text) != 0 ||
      memcmp(code, expected_code, sizeof code) != 0 || value1 != 1.5f || value2 != -2.0f) {
    fprintf(stderr, "unexpected answers: load %d, lookup %d\n", loaded, status);
    return 1;
  }
  printf("consumer: load %d, lookup %d\n", loaded, status);
  return 0;
}
