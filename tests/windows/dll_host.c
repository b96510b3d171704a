/* A plain Windows host for unitrate.dll, run under Wine by the tests. It
 * loads the DLL with LoadLibrary, reaches the library only through the two
 * exported entry points, and checks:
 *   - the loader's result codes, with the rate file held open by another
 *     reader and writer meanwhile, and GetLastError after a file that
 *     cannot be opened (missing, a directory, held without sharing);
 *   - the lookup's outputs byte for byte, the padded texts against the
 *     runtime's own bounded formatted print ("%-*s");
 *   - that FreeLibrary then LoadLibrary starts again with an empty store.
 *
 *   dll_host.exe PATH\TO\unitrate.dll
 */
#include "host_support.h"

#include <stdarg.h>
#include <string.h>

/* The UCRT's bounded print, and the older runtime's one. */
typedef int(__cdecl *UcrtPrintFunction)(unsigned __int64, char *, size_t, size_t, const char *,
                                        void *, va_list);
typedef int(__cdecl *MsvcrtPrintFunction)(char *, size_t, size_t, const char *, ...);

/* ---- the library, through its two entry points only ---- */

static const char *dll_path;
static HMODULE dll;
static LoadFunction load;
static LookupFunction lookup;

static int open_library(void) {
  dll = LoadLibraryA(dll_path);
  if (dll == NULL) {
    fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", dll_path, (unsigned long)GetLastError());
    return 0;
  }
  if (!find_entry_points(dll, &load, &lookup)) {
    fprintf(stderr, "an entry point is missing\n");
    return 0;
  }
  return 1;
}

/* ---- the reference print ---- */

static UcrtPrintFunction ucrt_print;
static MsvcrtPrintFunction msvcrt_print;

static int find_reference_prints(void) {
  HMODULE ucrt = LoadLibraryA("ucrtbase.dll");
  HMODULE msvcrt = LoadLibraryA("msvcrt.dll");
  if (ucrt != NULL) {
    ucrt_print =
        (UcrtPrintFunction)(void (*)(void))GetProcAddress(ucrt, "__stdio_common_vsnprintf_s");
  }
  if (msvcrt != NULL) {
    msvcrt_print = (MsvcrtPrintFunction)(void (*)(void))GetProcAddress(msvcrt, "_snprintf_s");
  }
  if (ucrt_print == NULL || msvcrt_print == NULL) {
    fprintf(stderr, "the runtime's bounded print is missing\n");
    return 0;
  }
  return 1;
}

static void call_ucrt_print(char *buffer, size_t size, size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  ucrt_print(0, buffer, size, count, format, NULL, args);
  va_end(args);
}

/* ---- output buffers, pre-filled so that every written byte shows ---- */

#define TEXT_ROOM 40 /* more than the 29 bytes written, to see any overrun */
#define CODE_ROOM 16
#define TEXT_FILL 0x5A
#define CODE_FILL 0x6B
#define VALUE_FILL 0xDEADBEEFUL

typedef struct {
  char text[TEXT_ROOM];
  char code[CODE_ROOM];
  float value1;
  float value2;
} Outputs;

/* Through a pointer: a float passed by value may travel through an x87
   register on 32-bit x86, which turns a signalling NaN into a quiet one. */
static unsigned long bits_of(const float *value) {
  unsigned int bits;
  memcpy(&bits, value, sizeof bits);
  return bits;
}

static float float_of(unsigned long bits) {
  unsigned int narrow = (unsigned int)bits;
  float value;
  memcpy(&value, &narrow, sizeof value);
  return value;
}

static void fill(Outputs *out) {
  memset(out->text, TEXT_FILL, sizeof out->text);
  memset(out->code, CODE_FILL, sizeof out->code);
  out->value1 = float_of(VALUE_FILL);
  out->value2 = float_of(VALUE_FILL);
}

static int untouched(const Outputs *out) {
  Outputs filled;
  fill(&filled);
  return memcmp(out->text, filled.text, sizeof filled.text) == 0 &&
         memcmp(out->code, filled.code, sizeof filled.code) == 0 &&
         bits_of(&out->value1) == VALUE_FILL && bits_of(&out->value2) == VALUE_FILL;
}

static int query(int category, int code, int subcategory, const char *s1, const char *s2,
                 const char *s3, const char *s4, Outputs *out) {
  fill(out);
  return lookup(category, code, subcategory, s1, s2, s3, s4, out->text, out->code, &out->value1,
                &out->value2);
}

/* The field as both runtime prints make it, over the same pre-filled room
 * (so the bytes after it must stay the fill in both). */
static void check_padded(const char *got, size_t room, int fill_byte, int width, const char *source,
                         int line) {
  char by_ucrt[TEXT_ROOM];
  char by_msvcrt[TEXT_ROOM];
  memset(by_ucrt, fill_byte, room);
  memset(by_msvcrt, fill_byte, room);
  call_ucrt_print(by_ucrt, (size_t)width + 1, (size_t)width, "%-*s", width, source);
  msvcrt_print(by_msvcrt, (size_t)width + 1, (size_t)width, "%-*s", width, source);
  if (memcmp(by_ucrt, by_msvcrt, room) != 0) {
    fprintf(stderr, "line %d: the two runtime prints disagree on \"%s\"\n", line, source);
    ++failures;
  }
  if (memcmp(got, by_ucrt, room) != 0) {
    fprintf(stderr, "line %d: field of \"%s\" differs from the runtime's print: [%.*s]\n", line,
            source, width, got);
    ++failures;
  }
}

/* ---- the rate file ---- */

#define HEADER_SIZE 8
#define RECORD_SIZE 153
#define ABSENT 0xC479C000UL /* -999.0f */

typedef struct {
  long category;
  long subcategory;
  long code;
  const char *selector[4];
  const char *result_text;
  const char *result_code;
  unsigned long value1_bits;
  unsigned long value2_bits;
} Record;

/* A text at the start of its field; the rest stays NUL. A text as long as
 * the field has no NUL. */
static void put_text(unsigned char *at, size_t width, const char *text) {
  size_t n = strlen(text);
  memcpy(at, text, n < width ? n : width);
}

static void encode_record(unsigned char *at, const Record *r) {
  memset(at, 0, RECORD_SIZE);
  put_int32(at + 0, (unsigned long)r->category);
  put_text(at + 4, 25, "label one");
  put_int32(at + 29, (unsigned long)r->subcategory);
  put_int32(at + 33, (unsigned long)r->code);
  put_text(at + 37, 4, r->selector[0]);
  put_text(at + 41, 25, "label two");
  put_text(at + 66, 29, r->selector[1]);
  put_text(at + 95, 6, r->selector[2]);
  put_text(at + 101, 9, r->selector[3]);
  put_text(at + 110, 29, r->result_text);
  put_text(at + 139, 6, r->result_code);
  put_int32(at + 145, r->value1_bits);
  put_int32(at + 149, r->value2_bits);
}

#define TEXT_29 "ABCDEFGHIJKLMNOPQRSTUVWXYZ012" /* fills its field: no NUL */
#define TEXT_28 "abcdefghijklmnopqrstuvwxyz01"
#define QUIET_NAN 0x7FC00001UL
#define SIGNALLING_NAN 0x7FA00001UL

static const Record records[] = {
    {1, 0, 10, {"AB", "X", "1", "Q"}, "ABC", "12345", 0x3FA00000UL /* 1.25 */, 0xBF000000UL},
    {1, 0, 11, {"", "", "", ""}, TEXT_29, "ABCDEF", ABSENT, ABSENT},
    {1, 0, 12, {"", "", "", ""}, "", "7", QUIET_NAN, SIGNALLING_NAN},
    {1, 0, 13, {"", "", "", ""}, "DELETE", "", ABSENT, ABSENT},
    {1, 0, 14, {"", "", "", ""}, " \tpadded text \t", "", ABSENT, 0x40490FDBUL /* pi */},
    {1, 0, 15, {"", "", "", ""}, TEXT_28, "", ABSENT, ABSENT},
    {1, 0, 16, {"", "", "", ""}, "caf\xE9 \xFF", "", ABSENT, ABSENT}, /* 8-bit bytes */
};
#define RECORD_COUNT (sizeof records / sizeof records[0])

/* The records above under `tag` (3 characters), as the file `name`. */
static int write_rate_file_as(const char *name, const char *tag) {
  unsigned char bytes[HEADER_SIZE + RECORD_SIZE * RECORD_COUNT];
  size_t i;
  FILE *out;
  size_t written;
  memset(bytes, 0, HEADER_SIZE);
  memcpy(bytes, tag, 3);
  memcpy(bytes + 4, "MET", 3);
  for (i = 0; i < RECORD_COUNT; ++i)
    encode_record(bytes + HEADER_SIZE + RECORD_SIZE * i, &records[i]);
  out = fopen(name, "wb");
  if (out == NULL) return 0;
  written = fwrite(bytes, 1, sizeof bytes, out);
  return fclose(out) == 0 && written == sizeof bytes;
}

static int write_rate_file(void) { return write_rate_file_as("UCE.DAT", "TST"); }

/* Another process's handle on the rate file, as a host's editor or
 * updater may keep one: reading, writing and deleting, sharing with
 * everyone (share_mode) or no one (0). */
static HANDLE hold_rate_file(DWORD share_mode) {
  return CreateFileA("UCE.DAT", GENERIC_READ | GENERIC_WRITE | DELETE, share_mode, NULL,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

/* ---- the checks ---- */

static void check_loads(void) {
  const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  Outputs out;
  HANDLE holder;

  /* No file yet: 0, and the empty store finds nothing. GetLastError then
   * says why, as the system's open left it: no such file. */
  SetLastError(0);
  CHECK(load("TST", 1, 0, 0) == 0);
  CHECK(GetLastError() == ERROR_FILE_NOT_FOUND);
  CHECK(query(1, 10, 0, "AB", "X", "1", "Q", &out) == 0 && untouched(&out));

  /* A directory of that name: 0, and access denied. */
  CHECK(CreateDirectoryA("UCE.DAT", NULL));
  SetLastError(0);
  CHECK(load("TST", 1, 0, 0) == 0);
  CHECK(GetLastError() == ERROR_ACCESS_DENIED);
  CHECK(RemoveDirectoryA("UCE.DAT"));

  CHECK(write_rate_file());
  CHECK(load("XYZ", 1, 0, 0) == -1);
  CHECK(load("TST", 0, 0, 0) == -2);
  CHECK(query(1, 10, 0, "AB", "X", "1", "Q", &out) == 0 && untouched(&out));

  /* Held by a process that shares nothing, the file cannot be opened:
   * this shows that the holder below really holds it. */
  holder = hold_rate_file(0);
  CHECK(holder != INVALID_HANDLE_VALUE);
  SetLastError(0);
  CHECK(load("TST", 1, 0, 0) == 0);
  CHECK(GetLastError() == ERROR_SHARING_VIOLATION);
  CloseHandle(holder);

  /* Held by a reader, writer and deleter that shares with everyone, the
   * file still loads: the library opens it sharing reading, writing and
   * deleting. The tag is compared trimmed. */
  holder = hold_rate_file(share_all);
  CHECK(holder != INVALID_HANDLE_VALUE);
  CHECK(load(" TST\t", 1, 0, 0) == 1);
  CloseHandle(holder);
  /* And the library no longer holds it: it opens without sharing. */
  holder = hold_rate_file(0);
  CHECK(holder != INVALID_HANDLE_VALUE);
  CloseHandle(holder);

  /* Replaced by another program, as an updater does it, while a third one
   * holds it open: the open file is renamed away (which every handle's
   * sharing of deletion allows) and the new one takes its name. The next
   * load reads the new file (tag NEW). */
  holder = hold_rate_file(share_all);
  CHECK(holder != INVALID_HANDLE_VALUE);
  CHECK(write_rate_file_as("UCE.NEW", "NEW"));
  CHECK(MoveFileA("UCE.DAT", "UCE.OLD"));
  CHECK(MoveFileA("UCE.NEW", "UCE.DAT"));
  CHECK(load("TST", 1, 0, 0) == -1);
  CHECK(load("NEW", 1, 0, 0) == 1);
  CloseHandle(holder);
  CHECK(DeleteFileA("UCE.OLD"));
  CHECK(write_rate_file());
}

static void check_lookups(void) {
  Outputs out;
  int status;

  status = query(1, 10, 0, " AB", "X", "1", "Q\t", &out);
  CHECK(status == 15);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, "ABC", __LINE__);
  check_padded(out.code, CODE_ROOM, CODE_FILL, 5, "12345", __LINE__);
  CHECK(bits_of(&out.value1) == 0x3FA00000UL && bits_of(&out.value2) == 0xBF000000UL);

  CHECK(query(1, 10, 0, "ab", "X", "1", "Q", &out) == 0 && untouched(&out));
  CHECK(query(1, 10, 0, "X", "AB", "1", "Q", &out) == 0 && untouched(&out));
  CHECK(query(2, 10, 0, "AB", "X", "1", "Q", &out) == 0 && untouched(&out));

  /* Texts that fill their file field lose their last character. */
  status = query(1, 11, 0, "", " ", "\t", "", &out);
  CHECK(status == 12);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, TEXT_29, __LINE__);
  check_padded(out.code, CODE_ROOM, CODE_FILL, 5, "ABCDEF", __LINE__);
  CHECK(bits_of(&out.value1) == VALUE_FILL && bits_of(&out.value2) == VALUE_FILL);

  /* NaN values are present and arrive bit for bit, a signalling one
     included; the text is left. */
  status = query(1, 12, 0, "", "", "", "", &out);
  CHECK(status == 7);
  check_padded(out.code, CODE_ROOM, CODE_FILL, 5, "7", __LINE__);
  CHECK(bits_of(&out.value1) == QUIET_NAN && bits_of(&out.value2) == SIGNALLING_NAN);
  CHECK((unsigned char)out.text[0] == TEXT_FILL && (unsigned char)out.text[28] == TEXT_FILL);

  CHECK(query(1, 13, 0, "", "", "", "", &out) == -1 && untouched(&out));

  status = query(1, 14, 0, "", "", "", "", &out);
  CHECK(status == 9);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, "padded text", __LINE__);
  CHECK(bits_of(&out.value2) == 0x40490FDBUL && bits_of(&out.value1) == VALUE_FILL);

  CHECK(query(1, 15, 0, "", "", "", "", &out) == 8);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, TEXT_28, __LINE__);
  CHECK(query(1, 16, 0, "", "", "", "", &out) == 8);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, "caf\xE9 \xFF", __LINE__);
}

/* After FreeLibrary the DLL is gone, and loading it again gives an empty
 * store, which a load fills again. */
static void check_reload(void) {
  Outputs out;
  CHECK(FreeLibrary(dll));
  CHECK(GetModuleHandleA("unitrate.dll") == NULL);
  if (!open_library()) {
    ++failures;
    return;
  }
  CHECK(query(1, 10, 0, "AB", "X", "1", "Q", &out) == 0 && untouched(&out));
  /* Mode 1 wants category 0, which the file lacks; its records are
   * stored all the same. */
  CHECK(load("TST", 1, 1, 0) == -3);
  CHECK(query(1, 10, 0, "AB", "X", "1", "Q", &out) == 15);
  check_padded(out.text, TEXT_ROOM, TEXT_FILL, 28, "ABC", __LINE__);
}

int main(int argc, char **argv) {
  char dir[MAX_PATH];
  char previous[MAX_PATH];

  if (argc != 2) {
    fprintf(stderr, "usage: dll_host PATH\\TO\\unitrate.dll\n");
    return 2;
  }
  dll_path = argv[1];
  if (!find_reference_prints() || !open_library()) return 1;
  if (!enter_scratch_dir("unitrate-dll-host", previous, dir)) return 1;

  check_loads();
  check_lookups();
  check_reload();

  FreeLibrary(dll);
  DeleteFileA("UCE.DAT");
  leave_scratch_dir(previous, dir);
  return checks_result("dll_host");
}
