/*
 * unitrate: unit rates from the binary rate file "UCE.DAT".
 *
 * The library keeps one process-wide, in-memory store of rate records.
 * load_unit_rate_data() fills it from "UCE.DAT" in the current directory;
 * get_unit_rate_data() looks one record up and copies its results out.
 *
 * Threads: the first call of either function creates the store, safely
 * from any number of threads at once. After that any number of lookups may
 * run concurrently, but a load must not overlap any other call; the host
 * ensures this. No pointer argument is checked.
 *
 * Out of memory while a load stores its records: on Windows the load
 * returns UNITRATE_LOAD_OUT_OF_MEMORY (a C++ exception cannot cross from
 * the DLL into a Windows host); elsewhere std::bad_alloc leaves the call,
 * which a C++ host can catch. Either way the records filed before the
 * failure stay in the store, in order, the file is closed, and later calls
 * work.
 *
 * Usable from C89 onwards and from C++.
 */
#ifndef UNITRATE_H
#define UNITRATE_H

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(UNITRATE_BUILDING_LIBRARY)
#    define UNITRATE_API __declspec(dllexport)
#  else
#    define UNITRATE_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#  define UNITRATE_API __attribute__((visibility("default")))
#else
#  define UNITRATE_API
#endif

/* The calling convention of both functions. On 32-bit Windows it is
 * __cdecl, named here so that a host whose compiler defaults to another
 * convention (stdcall: /Gz, or GCC's -mrtd) still calls them correctly and
 * links the undecorated names; a function pointer for GetProcAddress needs
 * it too: int (UNITRATE_CALL *load)(const char *, int, int, int). Elsewhere
 * there is only one convention, and the macro is empty. */
#if (defined(_WIN32) || defined(__CYGWIN__)) && (defined(_M_IX86) || defined(__i386__))
#  define UNITRATE_CALL __cdecl
#else
#  define UNITRATE_CALL
#endif

/* The rate file that load_unit_rate_data reads from the current directory;
 * a host that makes or checks the file before a load can use this name. */
#define UNITRATE_FILE_NAME "UCE.DAT"

/* Room the caller provides for the two text outputs of get_unit_rate_data. */
#define UNITRATE_TEXT_BUFFER_SIZE 29 /* result text: 28 characters + NUL */
#define UNITRATE_CODE_BUFFER_SIZE 6  /* result code: 5 characters + NUL */

/* Bits of a positive lookup result: which outputs were written. */
#define UNITRATE_HAS_VALUE2 1
#define UNITRATE_HAS_VALUE1 2
#define UNITRATE_HAS_RESULT_CODE 4
#define UNITRATE_HAS_RESULT_TEXT 8
#define UNITRATE_STATUS_DELETED (-1)

/* Results of load_unit_rate_data (their meaning: see the function). */
#define UNITRATE_LOAD_OK 1
#define UNITRATE_LOAD_NO_RECORDS 0
#define UNITRATE_LOAD_TAG_MISMATCH (-1)
#define UNITRATE_LOAD_UNIT_MISMATCH (-2)
#define UNITRATE_LOAD_NO_CATEGORY_ZERO (-3)
#define UNITRATE_LOAD_CATEGORY_ZERO_ONLY (-4)
#define UNITRATE_LOAD_OUT_OF_MEMORY (-5) /* Windows only */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Reads "UCE.DAT" from the current directory and adds its records to the
 * store (earlier loads are kept; records are appended behind them).
 *
 *   expected_tag  NUL-terminated; must equal the file's 4-byte header tag,
 *                 both compared after removing leading and trailing spaces
 *                 and tabs. May be "" (matches only a blank tag).
 *   metric        1: the file must say "MET"; 0: it must not; any other
 *                 value agrees with no file.
 *   mode          1: fail with UNITRATE_LOAD_NO_CATEGORY_ZERO unless
 *                 category 0 is in the store after the load; 2: fail with
 *                 UNITRATE_LOAD_CATEGORY_ZERO_ONLY if category 0 is the
 *                 store's only category; anything else: no check.
 *   scan_only     non-zero: only the records' categories are gathered; no
 *                 record is stored.
 *
 * Returns
 *    1  UNITRATE_LOAD_OK: the header matched and at least one record was
 *       read;
 *    0  UNITRATE_LOAD_NO_RECORDS: no file that could be opened, an empty
 *       or too short file, or no record after the header (store
 *       unchanged unless the header matched);
 *   -1  UNITRATE_LOAD_TAG_MISMATCH: the file's tag is not expected_tag
 *       (store unchanged);
 *   -2  UNITRATE_LOAD_UNIT_MISMATCH: the file's unit system does not
 *       agree with metric (only the recorded tag changed);
 *   -3  UNITRATE_LOAD_NO_CATEGORY_ZERO: mode 1 and no category 0 (the
 *       records are stored anyway);
 *   -4  UNITRATE_LOAD_CATEGORY_ZERO_ONLY: mode 2 and category 0 alone
 *       (the records are stored anyway).
 *   -5  UNITRATE_LOAD_OUT_OF_MEMORY, on Windows only: memory ran out while
 *       the records were stored. Those filed before stay, in order, and
 *       are found; the file is closed; a later load works. Elsewhere
 *       std::bad_alloc leaves the call instead, with the same promises.
 */
UNITRATE_API int UNITRATE_CALL load_unit_rate_data(const char *expected_tag, int metric, int mode,
                                                   int scan_only);

/*
 * Finds the first stored record with this category, code and subcategory
 * whose four selectors equal the given ones (each given selector has its
 * leading and trailing spaces and tabs removed; the comparison is exact
 * and case-sensitive) and copies out the results that the record holds.
 *
 *   out_text    at least UNITRATE_TEXT_BUFFER_SIZE (29) bytes; receives the
 *               result text left-justified, blank-padded to 28 characters
 *               and NUL-terminated (exactly 29 bytes written).
 *   out_code    at least UNITRATE_CODE_BUFFER_SIZE (6) bytes; receives the
 *               result code padded the same way to 5 characters (6 bytes).
 *   out_value1  receives value1, bit for bit.
 *   out_value2  receives value2, bit for bit.
 *
 * Returns the record's status: 1..15, the sum of the UNITRATE_HAS_* bits
 * of the outputs that were written (outputs not selected are untouched);
 * -1 (UNITRATE_STATUS_DELETED) for a record marking a deletion; 0 when no
 * record matches (or it holds no result). Nothing is written for 0 or -1.
 */
UNITRATE_API int UNITRATE_CALL get_unit_rate_data(int category, int code, int subcategory,
                                                  const char *selector1, const char *selector2,
                                                  const char *selector3, const char *selector4,
                                                  char *out_text, char *out_code, float *out_value1,
                                                  float *out_value2);

#ifdef __cplusplus
}
#endif

#endif /* UNITRATE_H */
