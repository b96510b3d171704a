#include "store/store_reading.h"

#include <algorithm>
#include <vector>

#include "store/key_hash.h"
#include "store/long_lists.h"
#include "store/packed_record.h"
#include "store/rate_table.h"
#include "store/tag_group.h"

namespace unitrate {

std::size_t filed_record_count(const RateStore& store) noexcept { return store.rates.size; }

RateRecord filed_record(const RateStore& store, std::size_t position) {
  return filed_at(store.rates, static_cast<std::uint32_t>(position)).record;
}

RateKey filed_key(const RateStore& store, std::size_t position) noexcept {
  return key_filed_at(store.rates, static_cast<std::uint32_t>(position));
}

std::size_t key_record_count(const RateStore& store, RateKey key) noexcept {
  if (const LongList* list = find_long_list(store.rates.long_lists, key)) {
    return list->places.size();
  }
  std::size_t count = 0;
  for_each_slot_of_key(store.rates, key, [&](const PackedRecord&) {
    ++count;
    return true;
  });
  return count;
}

namespace reading_detail {

void visit_key_records(const RateStore& store, RateKey key, RecordVisitor call, void* visit) {
  const RateTable& table = store.rates;
  for_each_slot_of_key(
      table, key, [&](const PackedRecord& slot) { return call(visit, unpack_slot(table, slot)); });
}

void visit_keys(const RateStore& store, KeyVisitor call, void* visit) {
  // A key's records lie along its search, not side by side: its keys are
  // gathered from the slots and each is visited once. The slots of keys
  // with long lists (one a selector tuple, and the MOVED ones) are passed
  // by, and each such key is taken once from its list, so that a file of
  // a few long keys does not sort a key for each of its records.
  const SlotArray& slots = store.rates.slots;
  const LongLists& lists = store.rates.long_lists;
  std::vector<RateKey> keys;
  keys.reserve(store.rates.slots_taken - store.rates.slots_moved + lists.lists.size());
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  for (std::uint32_t group = 0; group < slots.groups; ++group) {
    const std::uint8_t* group_tags = tags + std::size_t{group} * GROUP_BYTES;
    const PackedRecord* group_records = group_slots(slots, group);
    for (std::uint32_t i = 0; i < GROUP_SLOTS; ++i) {
      if (group_tags[i] != 0 && (group_records[i].flags & (TUPLE_FILED | MOVED)) == 0) {
        keys.push_back(group_records[i].key);
      }
    }
  }
  for (const LongList& list : lists.lists) keys.push_back(list.key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const RateKey key : keys) call(visit, key);
}

}  // namespace reading_detail

void prefetch_key_records(const RateStore& store, RateKey key) noexcept {
  prefetch_tags(store.rates, hash_key(key));
}

}  // namespace unitrate
