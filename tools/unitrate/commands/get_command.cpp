#include "commands/get_command.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands/load_result_text.h"
#include "explain/lookup_explainer.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

int run_get(const GetOptions& options) {
  // The library reads UCE.DAT from the current directory only.
  std::error_code error;
  std::filesystem::current_path(options.directory, error);
  if (error) fail(options.directory + ": cannot change to this directory: " + error.message());

  const int loaded = load_unit_rate_data(options.tag.c_str(), options.metric, options.mode, 0);
  const std::string load_line = "load_unit_rate_data(" + json_quoted(options.tag) + ", " +
                                std::to_string(options.metric) + ", " +
                                std::to_string(options.mode) + ", 0) = " + std::to_string(loaded) +
                                ": " + std::string(load_result_meaning(loaded));
  if (options.quiet && loaded != 1) fail(load_line);
  if (!options.quiet) std::printf("%s\n", load_line.c_str());
  if (loaded != 1) return 2;

  char text[UNITRATE_TEXT_BUFFER_SIZE] = {};
  char code[UNITRATE_CODE_BUFFER_SIZE] = {};
  float value1 = 0;
  float value2 = 0;
  const std::string* s = options.selectors;
  const int result =
      get_unit_rate_data(options.category, options.code, options.subcategory, s[0].c_str(),
                         s[1].c_str(), s[2].c_str(), s[3].c_str(), text, code, &value1, &value2);
  if (!options.quiet) {
    std::printf("get_unit_rate_data(%d, %d, %d, %s, %s, %s, %s) = %d: %s\n", options.category,
                options.code, options.subcategory, json_quoted(s[0]).c_str(),
                json_quoted(s[1]).c_str(), json_quoted(s[2]).c_str(), json_quoted(s[3]).c_str(),
                result, lookup_result_meaning(result).c_str());
  }
  const bool found = result > 0 && result <= 15;
  // The texts as written, padding included (the buffers end with a NUL).
  if (found && (result & UNITRATE_HAS_RESULT_TEXT) != 0) {
    std::printf("out_text   %s\n", json_quoted(text).c_str());
  }
  if (found && (result & UNITRATE_HAS_RESULT_CODE) != 0) {
    std::printf("out_code   %s\n", json_quoted(code).c_str());
  }
  if (found && (result & UNITRATE_HAS_VALUE1) != 0) {
    std::printf("out_value1 %s\n", format_value(value1).c_str());
  }
  if (found && (result & UNITRATE_HAS_VALUE2) != 0) {
    std::printf("out_value2 %s\n", format_value(value2).c_str());
  }
  if (options.explain) {
    // The library read UCE.DAT from the directory changed to above.
    LookupExplainer explainer(UNITRATE_FILE_NAME, options.tag, options.metric, options.mode,
                              loaded);
    Query query;
    query.category = options.category;
    query.code = options.code;
    query.subcategory = options.subcategory;
    for (std::size_t i = 0; i < query.selectors.size(); ++i) query.selectors[i] = s[i];
    for (const std::string& finding : explainer.explain(query, result).findings) {
      std::printf("explain: %s\n", finding.c_str());
    }
  }
  return found ? 0 : 1;
}

}  // namespace unitrate::tool
