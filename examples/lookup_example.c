/* A small host: loads the sample "UCE.DAT" from the current directory and
 * prints a few lookups. */
#include <stdio.h>

#include "unitrate.h"

/* A lookup gives -1 for a deleted record, 0 for no match, or a sum of bits that say which outputs
   hold data. An output is printed only when its bit is set, so the initial values here never
   appear as results. */
static void show(int category, int code, int subcategory, const char *s1, const char *s2,
                 const char *s3, const char *s4) {
  char text[UNITRATE_TEXT_BUFFER_SIZE] = "";
  char rate_code[UNITRATE_CODE_BUFFER_SIZE] = "";
  float value1 = 0.0f;
  float value2 = 0.0f;
  int status = get_unit_rate_data(category, code, subcategory, s1, s2, s3, s4, text, rate_code,
                                  &value1, &value2);

  printf("lookup %d/%d/%d [%s|%s|%s|%s]: status %d", category, code, subcategory, s1, s2, s3, s4,
         status);
  /* This test has to come before the bit tests: -1 has all its bits set, so a deleted record would
     otherwise print four results. */
  if (status == UNITRATE_STATUS_DELETED) {
    printf(" (deleted)\n");
    return;
  }
  if (status == 0) {
    printf(" (not found)\n");
    return;
  }
  printf("\n");
  if (status & UNITRATE_HAS_RESULT_TEXT) printf("  text   [%s]\n", text);
  if (status & UNITRATE_HAS_RESULT_CODE) printf("  code   [%s]\n", rate_code);
  if (status & UNITRATE_HAS_VALUE1) printf("  value1 %g\n", value1);
  if (status & UNITRATE_HAS_VALUE2) printf("  value2 %g\n", value2);
}

int main(void) {
  int loaded = load_unit_rate_data("SMP", 1, 0, 0);
  printf("load_unit_rate_data: %d\n", loaded);
  if (loaded != 1) {
    fprintf(stderr, "could not load UCE.DAT from the current directory\n");
    return 1;
  }
  show(12, 4567, 3, "C30", "Ground bearing slab", "M3", "150MM");
  /* Blanks and tabs around a selector are trimmed, so this matches the sample's C40 record, which
     is a deletion marker. C50 below matches nothing. */
  show(12, 4567, 3, " C40", "Ground bearing slab", "M3", "150MM\t");
  show(12, 4567, 3, "C50", "Ground bearing slab", "M3", "150MM");
  return 0;
}
