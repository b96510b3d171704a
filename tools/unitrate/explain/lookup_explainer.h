#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/query_table.h"
#include "store/rate_record.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

struct FiledKeys;

// Why a lookup gives what it gives, in terms a maintainer of the rate file
// can act on. The lookup is worked out step by step on the store that the
// tool's lookups read, as the library's lookup takes its steps; the result
// that the steps arrive at must be the one that the lookup returned for
// the same query, or the explanation is not given (an internal error).
struct Explanation {
  int result = 0;     // the result that the steps give
  bool plain = true;  // a hit on a record of the query's own triple, nothing to say
  std::vector<std::string> findings;
};

class LookupExplainer {
 public:
  // Explains lookups in `store`, which must outlive the explainer.
  explicit LookupExplainer(const RateStore& store);
  ~LookupExplainer();
  LookupExplainer(const LookupExplainer&) = delete;
  LookupExplainer& operator=(const LookupExplainer&) = delete;

  // Explains `query`, whose lookup in the store returned `lookup_result`.
  // Fails if the steps do not arrive at it.
  Explanation explain(const Query& query, int lookup_result);

  // The findings joined by " | ", empty for a plain hit.
  std::string explain_in_one_line(const Query& query, int lookup_result);

 private:
  const FiledKeys& keys();  // built on first use

  const RateStore& store_;
  std::unique_ptr<FiledKeys> keys_;
  // A key's records and their numbers in the file, kept between calls.
  std::vector<RateRecord> records_;
  std::vector<std::uint32_t> positions_;
};

}  // namespace unitrate::tool
