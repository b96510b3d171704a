/*
 * Sorts finished lookups into outcomes and turns the counts of a run into one line of text. A
 * result other than 0 settles its outcome by its sign alone; a 0 is explained by going back to the
 * store, from the broadest cause to the narrowest. lookup_outcome keeps no state, and text() only
 * reads the counts gathered in QuerySummary.
 */
#include "commands/query_summary.h"

#include <array>
#include <string_view>

#include "explain/store_reading.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/trim_blanks.h"

namespace unitrate::tool {

namespace {

std::string counted(long long n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

}  // namespace

LookupOutcome lookup_outcome(const RateStore& store, const Query& query, int result) {
  if (result > 0) return LookupOutcome::found;
  if (result < 0) return LookupOutcome::deleted;
  // The order decides which cause is reported: a query whose category and subcategory are both in
  // no record counts as unknown_category only. If both occur, but not together with this code, the
  // walk below meets no record and the outcome is key_without_records.
  if (!store_categories(store).contains(query.category)) return LookupOutcome::unknown_category;
  if (!store_subcategories(store).contains(query.subcategory)) {
    return LookupOutcome::unknown_subcategory;
  }
  std::array<std::string_view, 4> given;
  for (std::size_t i = 0; i < given.size(); ++i) given[i] = trim_blanks(query.selectors[i].c_str());
  bool any = false;
  bool matched = false;
  for_each_key_record(store, make_rate_key(query.category, query.subcategory, query.code),
                      [&](const RateRecord& r) {
                        any = true;
                        // Overwritten for each record, so the walk has to end at the first match;
                        // going on would let a later record reset it.
                        matched = r.selector1.view() == given[0] &&
                                  r.selector2.view() == given[1] &&
                                  r.selector3.view() == given[2] && r.selector4.view() == given[3];
                        return !matched;
                      });
  if (!any) return LookupOutcome::key_without_records;
  return matched ? LookupOutcome::without_result : LookupOutcome::selectors_differ;
}

std::string QuerySummary::text() const {
  const auto of = [&](LookupOutcome o) { return outcomes[static_cast<std::size_t>(o)]; };
  // Rows with errors have no outcome and are added apart: 5 found, 2 unknown_category, 1
  // selectors_differ and 1 error give 9 rows, 3 of them not found.
  long long rows = errors;
  for (const long long n : outcomes) rows += n;
  const long long not_found =
      of(LookupOutcome::unknown_category) + of(LookupOutcome::unknown_subcategory) +
      of(LookupOutcome::key_without_records) + of(LookupOutcome::selectors_differ);
  std::string text = counted(rows, "row", "rows") + ": " +
                     std::to_string(of(LookupOutcome::found)) + " found, " +
                     counted(of(LookupOutcome::deleted), "deletion marker", "deletion markers") +
                     ", " + std::to_string(of(LookupOutcome::without_result)) +
                     " without results, " + std::to_string(not_found) + " not found";
  std::string reasons;
  const auto reason = [&](LookupOutcome o, std::string_view words) {
    // Zero counts are left out, so the brackets appear only when some row was not found.
    if (of(o) == 0) return;
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(of(o)) + " " + std::string(words);
  };
  reason(LookupOutcome::unknown_category, "category in no record");
  reason(LookupOutcome::unknown_subcategory, "subcategory in no record");
  reason(LookupOutcome::key_without_records, "key without records");
  reason(LookupOutcome::selectors_differ, "selectors matching no record of the key");
  if (!reasons.empty()) text += " (" + reasons + ")";
  return text + ", " + std::to_string(errors) + " with errors";
}

}  // namespace unitrate::tool
