/*
 * Answers one lookup against a rate file and prints the outcome. The store is loaded first, and a
 * load that does not succeed ends the run through fail before any lookup. One Query is then built
 * and answered into a LookupAnswer, which goes out either as a JSON row or as text lines.
 */
#include "commands/get_command.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "commands/load_result_text.h"
#include "commands/store_load.h"
#include "explain/key_order_hint.h"
#include "explain/lookup_explainer.h"
#include "explain/visible_text.h"
#include "formats/number_text.h"
#include "formats/query_table.h"
#include "io/output_buffer.h"
#include "tool_error.h"
#include "unitrate.h"

namespace unitrate::tool {

namespace {

// DIR/UCE.DAT, as the user wrote DIR (on Windows too, which takes '/').
std::string rate_file_in(const std::string& directory) {
  if (directory == ".") return UNITRATE_FILE_NAME;
  // Either separator at the end is kept, so "data" and "data/" both give "data/UCE.DAT".
  const bool ends_in_separator = directory.ends_with('/') || directory.ends_with('\\');
  // A \\?\ path takes backslashes only.
  const char* const separator = directory.starts_with(R"(\\?\)") ? "\\" : "/";
  return directory + (ends_in_separator ? "" : separator) + UNITRATE_FILE_NAME;
}

}  // namespace

int run_get(const GetOptions& options) {
  const StoreLoad load =
      load_store(rate_file_in(options.directory), options.tag, options.metric, options.mode);
  const std::string load_line =
      load_call_text(options.tag, options.metric, options.mode, load.result);
  // Checked before the result, so a file that could not be read is reported by its own error
  // rather than by what the result means.
  if (!load.read_error.ok()) fail(load.read_error);
  if (load.result != UNITRATE_LOAD_OK) {
    // A host would see this result; the tool says why, on standard error.
    const std::string outcome = load_outcome_text(load, options.metric);
    fail(Status::in_file(load.name, load_line + ": " + outcome));
  }
  Query query;
  query.category = options.category;
  query.code = options.code;
  query.subcategory = options.subcategory;
  // The selectors are copied as given, with no trimming here.
  std::copy(std::begin(options.selectors), std::end(options.selectors), query.selectors.begin());
  LookupAnswer answer;
  answer_query(*load.store, query, answer);
  const int result = answer.result;
  OutputBuffer output(stdout);
  std::string& out = output.text();
  if (options.json) {
    std::string explanation;
    if (options.explain) {
      explanation = LookupExplainer(*load.store).explain_in_one_line(query, result);
    }
    // A null pointer stands for no explanation asked for. This branch returns early, so quiet has
    // no effect on JSON output.
    append_query_json_row(out, query, answer, options.explain ? &explanation : nullptr);
    output.flush();
    // Only a positive result exits with 0; zero and negative results both exit with 1, here and at
    // the end of the text form.
    return result > 0 ? 0 : 1;
  }
  if (!options.quiet) {
    out += load_line + ": " + std::string(load_result_meaning(load.result)) + "\n";
  }

  if (!options.quiet) {
    out += "get_unit_rate_data(" + std::to_string(query.category) + ", " +
           std::to_string(query.code) + ", " + std::to_string(query.subcategory);
    // All four selectors are listed, empty ones included, so the line shows the whole call.
    for (const std::string& selector : query.selectors) out += ", " + visible_text(selector);
    out += ") = " + std::to_string(result) + ": " + lookup_result_meaning(result) + "\n";
  }
  // The texts as written, padding included.
  if (answer_wrote(answer, UNITRATE_HAS_RESULT_TEXT)) {
    out += "out_text   " + visible_text(answer_text(answer)) + "\n";
  }
  // Each output is printed only if the lookup wrote it, so a field left alone is not mistaken for
  // an answer.
  if (answer_wrote(answer, UNITRATE_HAS_RESULT_CODE)) {
    out += "out_code   " + visible_text(answer_code(answer)) + "\n";
  }
  if (answer_wrote(answer, UNITRATE_HAS_VALUE1)) {
    out += "out_value1 " + format_value(answer.value1) + "\n";
  }
  if (answer_wrote(answer, UNITRATE_HAS_VALUE2)) {
    out += "out_value2 " + format_value(answer.value2) + "\n";
  }
  if (options.explain) {
    LookupExplainer explainer(*load.store);
    for (const std::string& finding : explainer.explain(query, result).findings) {
      out += "explain: " + finding + "\n";
    }
  } else if (result == 0 && !options.quiet) {
    // Only a result of exactly 0 gets the hint; with explain, the findings take its place.
    if (const auto hint = key_order_hint(*load.store, query)) out += "hint: " + *hint + "\n";
  }
  output.flush();
  return result > 0 ? 0 : 1;
}

}  // namespace unitrate::tool
