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

// Why a lookup gives what it gives, in terms a maintainer of the rate file
// can act on. The tool loads the file a second time, into a store of its
// own with the library's loader, and works the lookup out on that store
// step by step as the library does; the result it arrives at must be the
// one that the shared library returned for the same query, or the
// explanation is not given (an internal error).
struct Explanation {
  int result = 0;     // the result that the steps give
  bool plain = true;  // a hit on a record of the query's own triple, nothing to say
  std::vector<std::string> findings;
};

class LookupExplainer {
 public:
  // Loads `path` as load_unit_rate_data(tag, metric, mode, 0) would;
  // `library_result` is what the shared library's load returned, which
  // the tool's load must equal.
  LookupExplainer(const std::string& path, const std::string& tag, int metric, int mode,
                  int library_result);
  ~LookupExplainer();
  LookupExplainer(const LookupExplainer&) = delete;
  LookupExplainer& operator=(const LookupExplainer&) = delete;

  // Explains `query`. Fails if the steps do not arrive at `library_result`.
  Explanation explain(const Query& query, int library_result);

  // The findings joined by " | ", empty for a plain hit.
  std::string explain_in_one_line(const Query& query, int library_result);

  // The store the explanations are worked out on.
  const RateStore& store() const { return *store_; }

 private:
  struct KeyIndex;
  const KeyIndex& index();

  std::unique_ptr<RateStore> store_;
  std::unique_ptr<KeyIndex> index_;  // built on first use
  std::vector<RateRecord> records_;  // a key's records, kept between calls
};

}  // namespace unitrate::tool
