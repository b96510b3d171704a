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

// How the lists were compared. A key's records that stay in order are a
// longest common subsequence of the two lists, found in time that grows
// with the pairs of equal records; only where records repeat so often in
// a key that those pairs would be too many to hold are the repeats paired
// in their order alone (the first with the first, ...), which may name
// more records moved, removed and inserted than the fewest.
struct RecordComparison {
  std::int64_t keys_in_repeat_order = 0;  // keys compared that way
  // The triple of the first record of the first such key.
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
};

// Calls visit(change) for every change, key by key (ascending); within a
// key the removed and moved records in the old order, then the inserted
// ones in the new order.
RecordComparison for_each_record_change(const RateStore& before, const RateStore& after,
                                        const std::function<void(const RecordChange&)>& visit);

}  // namespace unitrate::tool
