#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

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

// The key of every record, in filing order, into `keys` (emptied first):
// filed_key of each, with the records a little ahead asked for while one
// is read, as a long key's records lie anywhere in memory.
void filed_keys(const RateStore& store, std::vector<RateKey>& keys);

// A hint that the record filed at `position` is read soon.
void prefetch_filed_record(const RateStore& store, std::size_t position) noexcept;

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

// Calls visit(position, record) for every record, in filing order; the
// records a little ahead are asked for while one is decoded, as a long
// key's records lie anywhere in memory.
template <typename Visit>
void for_each_filed_record(const RateStore& store, Visit&& visit) {
  constexpr std::size_t AHEAD = 16;
  const std::size_t count = filed_record_count(store);
  for (std::size_t position = 0; position < count; ++position) {
    prefetch_filed_record(store, position + AHEAD);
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

// Whether `key` holds more records than the few a key mostly holds: for
// such a key the readings in place below pay, where decoding each record
// would cost more than the comparison that reads it.
bool holds_many_records(const RateStore& store, RateKey key) noexcept;

// A record where a store keeps it, read in place: valid as long as that
// store is not changed. Comparisons of long lists read a few fields of
// every record this way, and decode whole only the records they report.
struct RecordRef {
  const void* at = nullptr;
  explicit operator bool() const noexcept { return at != nullptr; }
};

// What a lookup that finds a record reads of it: the selectors that chose
// it, its status and its results, as filed (texts trimmed), in place.
struct AnswerFields {
  std::array<std::string_view, 4> selectors;
  std::string_view result_text;
  std::string_view result_code;
  float value1 = 0;
  float value2 = 0;
  std::int32_t status = 0;
};

AnswerFields answer_fields(RecordRef record) noexcept;

// A hint that `record` is read soon.
void prefetch_record(RecordRef record) noexcept;

// The record with every field decoded; `store` is the one that holds it.
RateRecord record_of(const RateStore& store, RecordRef record);

// Whether the records of `key` in `a` and in `b` are as many and, in
// filing order, equal in every field a lookup's answer depends on: the
// category, code and subcategory, the selectors, the status and the
// results (the labels are not compared). Stops at the first difference.
bool same_answering_records(const RateStore& a, const RateStore& b, RateKey key);

// The category, code and subcategory of a record.
using RecordTriple = std::array<std::int32_t, 3>;

// The records of `key` that lookups answer with, each the first in filing
// order of its selectors, into `firsts`, in no particular order; and the
// triple of each record of `key` into `triples`, in no particular order,
// repeats left out where they are cheap to tell. Both are emptied first.
// In time linear in the key's records.
void read_answering_records(const RateStore& store, RateKey key, std::vector<RecordRef>& firsts,
                            std::vector<RecordTriple>& triples);

// For each of `records` (records of `key`, in any store), the record of
// `key` in `store` that a lookup with its selectors finds (the first
// filed with them), or an empty ref, into `found` in the same order; the
// memory of the searches a few records ahead is asked for while one is
// read.
void find_same_selectors(const RateStore& store, RateKey key, const std::vector<RecordRef>& records,
                         std::vector<RecordRef>& found);

}  // namespace unitrate
