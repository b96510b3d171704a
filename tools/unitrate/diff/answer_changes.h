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

// What a host sees differently between two stores. For each key of
// either store, the lookups that reach it: by each triple under which
// either store filed a record of the key, and by the triple that reads as
// the key in decimal (code its last eight digits, subcategory the digit
// before: the triple a host with such codes asks, which reaches the key's
// records once the store holds its category and subcategory, whatever
// triple they were filed with); each with every set of four selectors
// that the key's list holds in either store. Each answer is worked out as
// the library's lookup gives it: the category and subcategory tests
// first, then the first record of the key's list with those selectors,
// its status and the results it selects; so keys shared by several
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
