/* One load of the UCE.DAT in the current directory through a 32-bit (or
 * 64-bit) unitrate.dll, for bench/wine_load_limits.sh: prints the load's
 * result and the process's private (committed) bytes before and after it
 * and at their peak, in MB (10^6 bytes).
 *   wine_load_limit_host.exe PATH\TO\unitrate.dll
 * The tag and the unit system are the file's own, read from its header. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
/* After windows.h, whose types it uses. */
#include <psapi.h>

#include <stdio.h>
#include <string.h>

typedef int(__cdecl *LoadFunction)(const char *, int, int, int);

/* The process's private bytes (committed memory), and their peak. Wine
 * fills PagefileUsage, which Windows makes the same as PrivateUsage. */
static PROCESS_MEMORY_COUNTERS counters(void) {
  PROCESS_MEMORY_COUNTERS counters;
  memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

int main(int argc, char **argv) {
  char header[8];
  char tag[5];
  FILE *file;
  HMODULE dll;
  LoadFunction load;
  PROCESS_MEMORY_COUNTERS before;
  PROCESS_MEMORY_COUNTERS after;
  int result;

  if (argc != 2) {
    fprintf(stderr, "usage: wine_load_limit_host PATH\\TO\\unitrate.dll\n");
    return 2;
  }
  file = fopen("UCE.DAT", "rb");
  if (file == NULL || fread(header, 1, sizeof header, file) != sizeof header) {
    fprintf(stderr, "no UCE.DAT with a header here\n");
    return 2;
  }
  fclose(file);
  memcpy(tag, header, 4);
  tag[4] = '\0';
  dll = LoadLibraryA(argv[1]);
  load =
      dll == NULL ? NULL : (LoadFunction)(void (*)(void))GetProcAddress(dll, "load_unit_rate_data");
  if (load == NULL) {
    fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
    return 2;
  }
  before = counters();
  result = load(tag, memcmp(header + 4, "MET", 3) == 0 ? 1 : 0, 0, 0);
  after = counters();
  printf("result %d, private MB before %.0f, after %.0f, peak %.0f\n", result,
         (double)before.PagefileUsage / 1e6, (double)after.PagefileUsage / 1e6,
         (double)after.PeakPagefileUsage / 1e6);
  return 0;
}
