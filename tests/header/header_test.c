/* Compiles the public header in one language mode: the build fails on any
 * warning. The function types and the macros are checked, not only the
 * parse. Also compiled as C++ through header_test.cpp. */
#include "unitrate.h"
#include "unitrate.h" /* the include guard holds */

/* On 32-bit Windows both functions are __cdecl whatever the compiler's
 * default convention; the x86 Windows build also compiles this file with
 * stdcall as the default (-mrtd), where a declaration without it would not
 * convert to these types. */
#if (defined(_WIN32) || defined(__CYGWIN__)) && (defined(_M_IX86) || defined(__i386__))
#  define UNITRATE_TEST_CALL __cdecl
#else
#  define UNITRATE_TEST_CALL
#endif
typedef int(UNITRATE_TEST_CALL *unitrate_load_type)(const char *, int, int, int);
typedef int(UNITRATE_TEST_CALL *unitrate_lookup_type)(int, int, int, const char *, const char *,
                                                      const char *, const char *, char *, char *,
                                                      float *, float *);

/* A negative array size stops the build when a macro has the wrong value
 * (C89 has no static_assert). */
typedef char unitrate_text_size_is_29[UNITRATE_TEXT_BUFFER_SIZE == 29 ? 1 : -1];
typedef char unitrate_code_size_is_6[UNITRATE_CODE_BUFFER_SIZE == 6 ? 1 : -1];
typedef char unitrate_flags_are_bits[(UNITRATE_HAS_VALUE2 | UNITRATE_HAS_VALUE1 |
                                      UNITRATE_HAS_RESULT_CODE | UNITRATE_HAS_RESULT_TEXT) == 15
                                         ? 1
                                         : -1];
typedef char unitrate_file_name_is_8_bytes[sizeof(UNITRATE_FILE_NAME) == 8 ? 1 : -1];
typedef char unitrate_deleted_is_minus_1[UNITRATE_STATUS_DELETED == -1 ? 1 : -1];
typedef char unitrate_load_results
    [UNITRATE_LOAD_OK == 1 && UNITRATE_LOAD_NO_RECORDS == 0 && UNITRATE_LOAD_TAG_MISMATCH == -1 &&
             UNITRATE_LOAD_UNIT_MISMATCH == -2 && UNITRATE_LOAD_NO_CATEGORY_ZERO == -3 &&
             UNITRATE_LOAD_CATEGORY_ZERO_ONLY == -4 && UNITRATE_LOAD_OUT_OF_MEMORY == -5
         ? 1
         : -1];

unitrate_load_type unitrate_header_test_load(void);
unitrate_lookup_type unitrate_header_test_lookup(void);

/* Each entry point converts to exactly its documented function type. */
unitrate_load_type unitrate_header_test_load(void) { return &load_unit_rate_data; }
unitrate_lookup_type unitrate_header_test_lookup(void) { return &get_unit_rate_data; }

/* The file name is a string literal: it initialises a char array. */
const char *unitrate_header_test_file_name(void);
const char *unitrate_header_test_file_name(void) {
  static const char name[] = UNITRATE_FILE_NAME;
  return name;
}
