#include "commands/get_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "commands/load_result_text.h"
#include "commands/store_load.h"
#include "explain/lookup_explainer.h"
#include "explain/visible_text.h"
#include "formats/number_text.h"
#include "formats/query_table.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

std::string rate_file_in(const std::string& directory) {
  if (directory == ".") return UNITRATE_FILE_NAME;
  return (std::filesystem::path(directory) / UNITRATE_FILE_NAME).string();
}

}  // namespace

int run_get(const GetOptions& options) {
  const StoreLoad load =
      load_store(rate_file_in(options.directory), options.tag, options.metric, options.mode);
  const std::string load_line =
      load_call_text(options.tag, options.metric, options.mode, load.result);
  if (!load.read_error.empty()) fail(load.read_error);
  if (load.result != UNITRATE_LOAD_OK) {
    // A host would see this result; the tool says why, on standard error.
    const std::string outcome = load_outcome_text(load, options.metric);
    fail(load.name + ": " + load_line + ": " + outcome);
  }
  if (!options.quiet) {
    std::printf("%s: %s\n", load_line.c_str(),
                std::string(load_result_meaning(load.result)).c_str());
  }

  Query query;
  query.category = options.category;
  query.code = options.code;
  query.subcategory = options.subcategory;
  std::copy(std::begin(options.selectors), std::end(options.selectors), query.selectors.begin());
  LookupAnswer answer;
  answer_query(*load.store, query, answer);
  const int result = answer.result;
  if (!options.quiet) {
    const auto& s = query.selectors;
    std::printf("get_unit_rate_data(%d, %d, %d, %s, %s, %s, %s) = %d: %s\n", options.category,
                options.code, options.subcategory, visible_text(s[0]).c_str(),
                visible_text(s[1]).c_str(), visible_text(s[2]).c_str(), visible_text(s[3]).c_str(),
                result, lookup_result_meaning(result).c_str());
  }
  // The texts as written, padding included.
  if (answer_wrote(answer, UNITRATE_HAS_RESULT_TEXT)) {
    std::printf("out_text   %s\n", visible_text(answer_text(answer)).c_str());
  }
  if (answer_wrote(answer, UNITRATE_HAS_RESULT_CODE)) {
    std::printf("out_code   %s\n", visible_text(answer_code(answer)).c_str());
  }
  if (answer_wrote(answer, UNITRATE_HAS_VALUE1)) {
    std::printf("out_value1 %s\n", format_value(answer.value1).c_str());
  }
  if (answer_wrote(answer, UNITRATE_HAS_VALUE2)) {
    std::printf("out_value2 %s\n", format_value(answer.value2).c_str());
  }
  if (options.explain) {
    LookupExplainer explainer(*load.store);
    for (const std::string& finding : explainer.explain(query, result).findings) {
      std::printf("explain: %s\n", finding.c_str());
    }
  }
  return result > 0 ? 0 : 1;
}

}  // namespace unitrate::tool
