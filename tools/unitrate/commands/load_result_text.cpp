/*
 * Puts the results of the library's load and lookup calls into words for messages. A load result
 * is one of a list of codes, while a positive lookup result is a set of bits, one for each output
 * written.
 */
#include "commands/load_result_text.h"

#include "unitrate.h"

namespace unitrate::tool {

std::string_view load_result_meaning(int result) {
  switch (result) {
    case UNITRATE_LOAD_OK:
      return "the header matched and records were read";
    case UNITRATE_LOAD_NO_RECORDS:
      return "no UCE.DAT, an empty or too short file, or no record after the header";
    case UNITRATE_LOAD_TAG_MISMATCH:
      return "the file's tag is not the expected tag";
    case UNITRATE_LOAD_UNIT_MISMATCH:
      return "the file's unit system does not agree with metric";
    case UNITRATE_LOAD_NO_CATEGORY_ZERO:
      return "mode 1 and no category 0 in the store";
    case UNITRATE_LOAD_CATEGORY_ZERO_ONLY:
      return "mode 2 and category 0 is the store's only category";
    case UNITRATE_LOAD_OUT_OF_MEMORY:
      return "memory ran out during the load; the records read before it were kept";
    default:
      return "not a documented result";
  }
}

std::string lookup_result_meaning(int result) {
  if (result == 0) return "not found (or the record holds no result); nothing written";
  if (result == UNITRATE_STATUS_DELETED) return "the record marks a deletion; nothing written";
  // Deletion is tested before this, so its status is recognised whatever its value. Above 15 a bit
  // is set that none of the four names covers.
  if (result < 0 || result > 15) return "not a documented result";
  std::string written;
  // Adds a name if its bit is set, with a comma before all but the first: the bits for value1 and
  // value2 give "written: value1, value2".
  const auto add = [&](int bit, const char* name) {
    if ((result & bit) == 0) return;
    if (!written.empty()) written += ", ";
    written += name;
  };
  add(UNITRATE_HAS_RESULT_TEXT, "result text");
  add(UNITRATE_HAS_RESULT_CODE, "result code");
  add(UNITRATE_HAS_VALUE1, "value1");
  add(UNITRATE_HAS_VALUE2, "value2");
  return "written: " + written;
}

}  // namespace unitrate::tool
