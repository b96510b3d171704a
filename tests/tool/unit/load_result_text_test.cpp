// Every result that the library documents has a meaning of its own in the
// tool's messages, so a result added to the header cannot reach a user as
// "not a documented result".
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/load_result_text.h"
#include "unitrate.h"

namespace unitrate::tool {
namespace {

TEST(LoadResultText, EveryDocumentedLoadResultHasItsOwnMeaning) {
  const int documented[] = {UNITRATE_LOAD_OK,
                            UNITRATE_LOAD_NO_RECORDS,
                            UNITRATE_LOAD_TAG_MISMATCH,
                            UNITRATE_LOAD_UNIT_MISMATCH,
                            UNITRATE_LOAD_NO_CATEGORY_ZERO,
                            UNITRATE_LOAD_CATEGORY_ZERO_ONLY,
                            UNITRATE_LOAD_OUT_OF_MEMORY};
  const std::string undocumented(load_result_meaning(99));
  std::set<std::string> seen;
  for (const int result : documented) {
    SCOPED_TRACE(result);
    const std::string meaning(load_result_meaning(result));
    EXPECT_NE(meaning, undocumented);
    EXPECT_TRUE(seen.insert(meaning).second) << "shared meaning: " << meaning;
  }
}

}  // namespace
}  // namespace unitrate::tool
