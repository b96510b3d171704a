#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "formats/query_table.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

// What a host sees differently between two stores: for each triple under
// which either store filed a record, and each set of four selectors that
// its key's list holds in either store, the answer of a lookup in each
// store. The answers are those of the library's own lookup (lookup_rate),
// so the sets of categories and subcategories, keys shared by several
// triples, first matches and shadowed duplicates count exactly as they do
// for a host. A record of status 0 answers like no record at all.
struct AnswerChange {
  enum class Kind { added, removed, changed };
  Kind kind = Kind::changed;
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
  std::array<std::string, 4> selectors;  // as stored: trimmed
  LookupAnswer before;                   // result 0: nothing found (or status 0)
  LookupAnswer after;
};

// Whether two answers differ in the result or in an output written.
bool answers_differ(const LookupAnswer& a, const LookupAnswer& b);

// Calls visit(change) for every answer that differs, in the order of the
// keys, then of the triples, then of the selectors (bytewise).
void for_each_answer_change(const RateStore& before, const RateStore& after,
                            const std::function<void(const AnswerChange&)>& visit);

}  // namespace unitrate::tool
