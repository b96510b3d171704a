/* Reads a binary's version resource the way Windows Explorer and
 * installers do (GetFileVersionInfo, VerQueryValue) and checks it against
 * the project's version and the binary's file name.
 *
 *   version_info_host.exe FILE VERSION ORIGINAL_FILENAME
 *
 * VERSION is the project's MAJOR.MINOR.PATCH; the fixed file version must
 * be MAJOR.MINOR.PATCH.0. */
#include "host_support.h"

#include <stdlib.h>
#include <string.h>

/* The text of one StringFileInfo value in U.S. English, Unicode, or "". */
static const char *string_value(void *info, const char *name) {
  char path[128];
  char *value = NULL;
  UINT length = 0;
  snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
  if (!VerQueryValueA(info, path, (void **)&value, &length) || value == NULL) return "";
  return value;
}

int main(int argc, char **argv) {
  DWORD ignored = 0;
  DWORD size;
  void *info;
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT fixed_size = 0;
  unsigned major = 0, minor = 0, patch = 0;

  if (argc != 4 || sscanf(argv[2], "%u.%u.%u", &major, &minor, &patch) != 3) {
    fprintf(stderr, "usage: version_info_host FILE MAJOR.MINOR.PATCH ORIGINAL_FILENAME\n");
    return 2;
  }
  size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    fprintf(stderr, "%s: no version resource (error %lu)\n", argv[1],
            (unsigned long)GetLastError());
    return 1;
  }
  info = malloc(size);
  if (info == NULL || !GetFileVersionInfoA(argv[1], 0, size, info)) {
    fprintf(stderr, "%s: version resource not readable\n", argv[1]);
    return 1;
  }

  CHECK(VerQueryValueA(info, "\\", (void **)&fixed, &fixed_size) && fixed != NULL);
  if (fixed != NULL) {
    CHECK(fixed->dwSignature == 0xFEEF04BDUL);
    CHECK(fixed->dwFileVersionMS == ((DWORD)major << 16 | minor));
    CHECK(fixed->dwFileVersionLS == ((DWORD)patch << 16));
    CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS);
    CHECK(fixed->dwProductVersionLS == fixed->dwFileVersionLS);
  }
  CHECK(strcmp(string_value(info, "FileVersion"), argv[2]) == 0);
  CHECK(strcmp(string_value(info, "ProductVersion"), argv[2]) == 0);
  CHECK(strcmp(string_value(info, "ProductName"), "unitrate") == 0);
  CHECK(strcmp(string_value(info, "OriginalFilename"), argv[3]) == 0);
  CHECK(strlen(string_value(info, "FileDescription")) > 0);
  free(info);

  if (failures != 0) return 1;
  printf("version_info_host: %s is version %s: all checks passed\n", argv[3], argv[2]);
  return 0;
}
