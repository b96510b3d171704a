#pragma once

#include <cstdint>
#include <functional>

#include "store/rate_record.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

// Two stores compared as filed: each key's list of records in filing
// order, records equal when every field is (the values bit for bit). A
// record of the old list that the new one holds too, but not in the same
// order among the others, has moved; the rest are removed or inserted.
// Positions are numbers in filing order (from 0: in a store filled by one
// load, the record's number in the file).
struct RecordChange {
  enum class Kind { removed, moved, inserted };
  Kind kind = Kind::removed;
  std::int64_t before = -1;  // position in the old store, -1 for inserted
  std::int64_t after = -1;   // position in the new store, -1 for removed
  RateRecord record;
};

// Calls visit(change) for every change, key by key (ascending); within a
// key the removed and moved records in the old order, then the inserted
// ones in the new order.
void for_each_record_change(const RateStore& before, const RateStore& after,
                            const std::function<void(const RecordChange&)>& visit);

}  // namespace unitrate::tool
