#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "store/rate_key.h"
#include "store/rate_record.h"
#include "store/rate_store.h"
#include "store/store_reading.h"

namespace unitrate::tool {

// What the tool asks of a RateStore that it loaded itself, on top of the
// store's reading interface (store/store_reading.h: the records in filing
// order, a key's records, every key once), which it reaches unqualified:
// nothing here depends on how the store lays its records out.

const std::set<std::int32_t>& store_categories(const RateStore& store);
const std::set<std::int32_t>& store_subcategories(const RateStore& store);

// The records filed under `key`, in filing order (the order in which a
// lookup walks them), into `out`, which is emptied first.
void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out);

// Appends every key that holds records to `keys`, each once, in no
// particular order.
void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys);

// A hint that the records of `key` are read soon (prefetch_key_records).
void prefetch_key(const RateStore& store, RateKey key) noexcept;

}  // namespace unitrate::tool
