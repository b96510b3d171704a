/* A host as a Microsoft toolchain builds it: compiled by clang for the
 * *-pc-windows-msvc target and linked by lld-link against unitrate.lib,
 * without any C runtime or Windows SDK. The few KERNEL32 functions it
 * needs are declared here and come from an import library made from
 * kernel32.def; the only header is unitrate.h. It writes a rate file into
 * a directory of its own, loads it, checks the lookups byte for byte and
 * reports on standard output. It calls the library both through the import
 * library and through pointers from GetProcAddress.
 *
 * The x86 build is also compiled with stdcall as the default convention,
 * as /Gz makes it: the header's UNITRATE_CALL keeps the calls __cdecl. */
#include "unitrate.h"

typedef void *HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;
typedef __SIZE_TYPE__ size_t;

#define KERNEL32 __declspec(dllimport) __stdcall
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define GENERIC_WRITE 0x40000000UL
#define CREATE_ALWAYS 2UL
#define FILE_ATTRIBUTE_NORMAL 0x80UL
#define INVALID_HANDLE_VALUE ((HANDLE)(__INTPTR_TYPE__)-1)

KERNEL32 HANDLE GetStdHandle(DWORD which);
KERNEL32 BOOL WriteFile(HANDLE file, const void *bytes, DWORD size, DWORD *written,
                        void *overlapped);
KERNEL32 HANDLE CreateFileA(const char *path, DWORD access, DWORD share, void *security,
                            DWORD disposition, DWORD flags, HANDLE template_file);
KERNEL32 BOOL CloseHandle(HANDLE handle);
KERNEL32 DWORD GetTempPathA(DWORD size, char *path);
KERNEL32 BOOL CreateDirectoryA(const char *path, void *security);
KERNEL32 BOOL SetCurrentDirectoryA(const char *path);
KERNEL32 BOOL DeleteFileA(const char *path);
KERNEL32 BOOL RemoveDirectoryA(const char *path);
KERNEL32 DWORD GetCurrentProcessId(void);
KERNEL32 void ExitProcess(unsigned int code);
KERNEL32 HANDLE GetModuleHandleA(const char *name);
KERNEL32 void *GetProcAddress(HANDLE module, const char *name);

/* The compiler's own references when floating point is used, and the
 * memory functions that it may call for copies and clears: there is no C
 * runtime to bring them. */
int _fltused = 0;

void *__cdecl memset(void *to, int byte, size_t size);
void *__cdecl memset(void *to, int byte, size_t size) {
  volatile unsigned char *at = (volatile unsigned char *)to;
  while (size-- != 0) *at++ = (unsigned char)byte;
  return to;
}

void *__cdecl memcpy(void *to, const void *from, size_t size);
void *__cdecl memcpy(void *to, const void *from, size_t size) {
  volatile unsigned char *at = (volatile unsigned char *)to;
  const unsigned char *source = (const unsigned char *)from;
  while (size-- != 0) *at++ = *source++;
  return to;
}

/* ---- output ---- */

static int failures = 0;

static size_t length_of(const char *text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

static void write_out(const char *text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)length_of(text), &written, 0);
}

static void write_number(long value) {
  char digits[16];
  char *at = digits + sizeof digits - 1;
  unsigned long magnitude = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
  *at = '\0';
  do {
    *--at = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  write_out(at);
}

static void check(int condition, int line) {
  if (condition) return;
  write_out("msvc_host.c:");
  write_number(line);
  write_out(": check failed\r\n");
  ++failures;
}
#define CHECK(condition) check((condition) != 0, __LINE__)

static int same_bytes(const char *a, const char *b, size_t n) {
  size_t i;
  for (i = 0; i < n; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

static unsigned long bits_of(float value) {
  union {
    float value;
    unsigned int bits;
  } both;
  both.value = value;
  return both.bits;
}

/* ---- the rate file: two records ---- */

#define HEADER_SIZE 8
#define RECORD_SIZE 153

static unsigned char file_bytes[HEADER_SIZE + 2 * RECORD_SIZE];

static void put_int32(unsigned char *at, unsigned long bits) {
  at[0] = (unsigned char)(bits & 0xFF);
  at[1] = (unsigned char)((bits >> 8) & 0xFF);
  at[2] = (unsigned char)((bits >> 16) & 0xFF);
  at[3] = (unsigned char)((bits >> 24) & 0xFF);
}

static void put_text(unsigned char *at, const char *text) {
  while (*text != '\0') *at++ = (unsigned char)*text++;
}

/* Category 4, subcategory 1, code 77: selectors "AB" "X" "1" "Q", result
 * text "ABC", code "12345", value1 1.25, value2 -0.5 (status 15); code 78:
 * a deletion. */
static void make_rate_file(void) {
  unsigned char *record = file_bytes + HEADER_SIZE;
  memset(file_bytes, 0, sizeof file_bytes);
  put_text(file_bytes, "MSV");
  put_text(file_bytes + 4, "MET");
  put_int32(record + 0, 4);
  put_int32(record + 29, 1);
  put_int32(record + 33, 77);
  put_text(record + 37, "AB");
  put_text(record + 66, "X");
  put_text(record + 95, "1");
  put_text(record + 101, "Q");
  put_text(record + 110, "ABC");
  put_text(record + 139, "12345");
  put_int32(record + 145, 0x3FA00000UL);
  put_int32(record + 149, 0xBF000000UL);
  record += RECORD_SIZE;
  put_int32(record + 0, 4);
  put_int32(record + 29, 1);
  put_int32(record + 33, 78);
  put_text(record + 110, "DELETE");
  put_int32(record + 145, 0xC479C000UL); /* -999.0: absent */
  put_int32(record + 149, 0xC479C000UL);
}

static int write_rate_file(void) {
  DWORD written = 0;
  BOOL ok;
  HANDLE file =
      CreateFileA("UCE.DAT", GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  ok = WriteFile(file, file_bytes, sizeof file_bytes, &written, 0);
  return CloseHandle(file) && ok && written == sizeof file_bytes;
}

/* ---- the checks ---- */

static void check_library(void) {
  char text[40];
  char code[16];
  float value1 = 0.0f;
  float value2 = 0.0f;
  int status;

  CHECK(load_unit_rate_data("MSV", 1, 0, 0) == UNITRATE_LOAD_NO_RECORDS); /* no file yet */
  make_rate_file();
  CHECK(write_rate_file());
  CHECK(load_unit_rate_data("XYZ", 1, 0, 0) == UNITRATE_LOAD_TAG_MISMATCH);
  CHECK(load_unit_rate_data(" MSV ", 1, 0, 0) == UNITRATE_LOAD_OK);

  memset(text, '#', sizeof text);
  memset(code, '#', sizeof code);
  status = get_unit_rate_data(4, 77, 1, "AB", " X", "1\t", "Q", text, code, &value1, &value2);
  CHECK(status == 15);
  CHECK(same_bytes(text, "ABC                         ", 29) && text[29] == '#');
  CHECK(same_bytes(code, "12345", 6) && code[6] == '#');
  CHECK(bits_of(value1) == 0x3FA00000UL && bits_of(value2) == 0xBF000000UL);

  memset(text, '#', sizeof text);
  CHECK(get_unit_rate_data(4, 78, 1, "", "", "", "", text, code, &value1, &value2) ==
        UNITRATE_STATUS_DELETED);
  CHECK(text[0] == '#');
  CHECK(get_unit_rate_data(4, 77, 1, "ab", "X", "1", "Q", text, code, &value1, &value2) == 0);
}

/* The same library through GetProcAddress, with pointers of the
 * functions' own convention. */
typedef int(UNITRATE_CALL *LoadFunction)(const char *, int, int, int);
typedef int(UNITRATE_CALL *LookupFunction)(int, int, int, const char *, const char *, const char *,
                                           const char *, char *, char *, float *, float *);

static void check_through_pointers(void) {
  HANDLE dll = GetModuleHandleA("unitrate.dll");
  LoadFunction load = 0;
  LookupFunction lookup = 0;
  char text[40];
  char code[16];
  float value1 = 0.0f;
  float value2 = 0.0f;
  CHECK(dll != 0);
  if (dll == 0) return;
  load = (LoadFunction)GetProcAddress(dll, "load_unit_rate_data");
  lookup = (LookupFunction)GetProcAddress(dll, "get_unit_rate_data");
  CHECK(load != 0 && lookup != 0);
  if (load == 0 || lookup == 0) return;
  /* A second load files the records again, behind the first ones. */
  CHECK(load("MSV", 1, 0, 0) == UNITRATE_LOAD_OK);
  memset(text, '#', sizeof text);
  memset(code, '#', sizeof code);
  CHECK(lookup(4, 77, 1, "AB", "X", "1", "Q", text, code, &value1, &value2) == 15);
  CHECK(same_bytes(text, "ABC                         ", 29) && text[29] == '#');
  CHECK(same_bytes(code, "12345", 6) && code[6] == '#');
  CHECK(bits_of(value1) == 0x3FA00000UL && bits_of(value2) == 0xBF000000UL);
}

void __cdecl host_main(void);
void __cdecl host_main(void) {
  char dir[300];
  DWORD n = GetTempPathA(200, dir);
  unsigned long id = GetCurrentProcessId();
  int i;
  if (n == 0 || n >= 200) ExitProcess(2);
  put_text((unsigned char *)dir + n, "unitrate-msvc-host-");
  n += 19;
  for (i = 0; i < 8; ++i) dir[n++] = "0123456789abcdef"[(id >> (28 - 4 * i)) & 0xF];
  dir[n] = '\0';
  if (!CreateDirectoryA(dir, 0) || !SetCurrentDirectoryA(dir)) {
    write_out("cannot make a scratch directory\r\n");
    ExitProcess(2);
  }

  check_library();
  check_through_pointers();

  DeleteFileA("UCE.DAT");
  SetCurrentDirectoryA("..");
  RemoveDirectoryA(dir);
  if (failures != 0) {
    write_out("msvc_host: ");
    write_number(failures);
    write_out(" check(s) failed\r\n");
    ExitProcess(1);
  }
  write_out("msvc_host: all checks passed\r\n");
  ExitProcess(0);
}
