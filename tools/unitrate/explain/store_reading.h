#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "store/rate_key.h"
#include "store/rate_record.h"
#include "store/rate_store.h"

namespace unitrate::tool {

// What the tool asks of a RateStore that it loaded itself, in one place,
// so that a change of the store's layout changes only this file: the sets
// of categories and subcategories, the records in the order they were
// filed, and a key's records in that order.

const std::set<std::int32_t>& store_categories(const RateStore& store);
const std::set<std::int32_t>& store_subcategories(const RateStore& store);

// The number of records filed, and the record filed at `position` (from 0:
// in a store filled by one load, record `position` of the file).
std::size_t filed_record_count(const RateStore& store);
RateRecord filed_record(const RateStore& store, std::size_t position);

// Calls visit(position, record) for every record in filing order.
template <typename Visit>
void for_each_filed_record(const RateStore& store, Visit&& visit) {
  const std::size_t count = filed_record_count(store);
  for (std::size_t position = 0; position < count; ++position) {
    visit(position, filed_record(store, position));
  }
}

// The records filed under `key`, in filing order (the order in which a
// lookup walks them), into `out`, which is emptied first.
void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out);

// Appends the key of every record filed to `keys`, in no particular order
// (read from the slots alone: no record is rebuilt).
void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys);

// Whether both stores file the same records under `key`, in the same
// order: the same triples, selectors, statuses, result texts, result codes
// and values (bit for bit), told from the slots without rebuilding the
// records. False also where the slots alone do not tell (a record whose key
// does not give back its triple, a long list): the caller then compares the
// records themselves.
bool key_records_alike(const RateStore& before, const RateStore& after, RateKey key);

// A hint that the records of `key` are read soon: their memory is asked
// for now, so that the walk over many keys does not wait for each in turn.
void prefetch_key(const RateStore& store, RateKey key) noexcept;

}  // namespace unitrate::tool
