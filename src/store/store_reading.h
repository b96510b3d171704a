#pragma once

#include <cstddef>
#include <type_traits>

#include "store/rate_key.h"
#include "store/rate_record.h"
#include "store/rate_store.h"

namespace unitrate {

// Reading what a store holds, record by record, with every field decoded:
// for the tool and the tests, which thereby depend on nothing of how the
// store lays its records out. Nothing here is on a lookup's path.

// The number of records filed.
std::size_t filed_record_count(const RateStore& store) noexcept;

// The record filed at `position`, from 0 (in a store filled by one load:
// record `position` of the file).
RateRecord filed_record(const RateStore& store, std::size_t position);

// The key of the record filed at `position`, without decoding the record.
RateKey filed_key(const RateStore& store, std::size_t position) noexcept;

namespace reading_detail {
// A visitor behind a plain function pointer, so that the store's layout
// stays out of this header. Returns false to stop.
using RecordVisitor = bool (*)(void* visit, const RateRecord& record);
using KeyVisitor = void (*)(void* visit, RateKey key);
void visit_key_records(const RateStore& store, RateKey key, RecordVisitor call, void* visit);
void visit_keys(const RateStore& store, KeyVisitor call, void* visit);

template <typename Visit>
bool call_record_visitor(void* visit, const RateRecord& record) {
  Visit& v = *static_cast<std::remove_reference_t<Visit>*>(visit);
  if constexpr (std::is_same_v<decltype(v(record)), bool>) {
    return v(record);
  } else {
    v(record);
    return true;
  }
}
}  // namespace reading_detail

// Calls visit(position, record) for every record, in filing order.
template <typename Visit>
void for_each_filed_record(const RateStore& store, Visit&& visit) {
  const std::size_t count = filed_record_count(store);
  for (std::size_t position = 0; position < count; ++position) {
    visit(position, filed_record(store, position));
  }
}

// Calls visit(record) for each record filed under `key`, in filing order,
// which is the order in which a lookup tries them; in time linear in their
// number. A visit that returns a bool stops the walk by returning false.
template <typename Visit>
void for_each_key_record(const RateStore& store, RateKey key, Visit&& visit) {
  reading_detail::visit_key_records(store, key, &reading_detail::call_record_visitor<Visit>,
                                    static_cast<void*>(&visit));
}

// The number of records filed under `key`, without decoding them.
std::size_t key_record_count(const RateStore& store, RateKey key) noexcept;

// Calls visit(key) once for each key that holds records, in no particular
// order.
template <typename Visit>
void for_each_key(const RateStore& store, Visit&& visit) {
  reading_detail::visit_keys(
      store, [](void* v, RateKey key) { (*static_cast<std::remove_reference_t<Visit>*>(v))(key); },
      static_cast<void*>(&visit));
}

// A hint that the records of `key` are read soon: their memory is asked
// for now, so that a walk over many keys does not wait for each in turn.
void prefetch_key_records(const RateStore& store, RateKey key) noexcept;

}  // namespace unitrate
