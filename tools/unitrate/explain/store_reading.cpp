/*
 * Answers questions about a RateStore in two ways: the record readers rebuild RateRecords through
 * filed_at and records_of, while the key scan and the likeness test read PackedRecord slots in
 * place. The likeness test gathers pointers to the old store's slots, then walks the new store
 * against them, so neither store may change during the call.
 */
#include "explain/store_reading.h"

#include <array>
#include <bit>
#include <cstring>

#include "store/packed_record.h"
#include "store/rate_table.h"
#include "store/tag_group.h"

namespace unitrate::tool {

namespace {

bool same_bytes(const PackedRecord& a, const PackedRecord& b, std::size_t offset,
                std::size_t length) {
  return std::memcmp(a.bytes + offset, b.bytes + offset, length) == 0;
}

// Whether two slots of one key hold the same triple, selectors, status,
// results and values.
bool slots_alike(const PackedRecord& a, const PackedRecord& b) {
  // Without their own key fields both triples are the ones the key gives.
  if (((a.flags | b.flags) & OWN_KEY_FIELDS) != 0) return false;
  // Lengths are compared before any bytes, since the ranges below are computed from `a` alone and
  // applied to both. Values are compared as bits: 0.0 and -0.0 differ, and a NaN equals a NaN with
  // the same bits.
  if (std::memcmp(a.selector_length, b.selector_length, sizeof a.selector_length) != 0 ||
      a.status != b.status || a.result_text_length != b.result_text_length ||
      a.result_code_length != b.result_code_length ||
      std::bit_cast<std::uint32_t>(a.value1) != std::bit_cast<std::uint32_t>(b.value1) ||
      std::bit_cast<std::uint32_t>(a.value2) != std::bit_cast<std::uint32_t>(b.value2)) {
    return false;
  }
  return same_bytes(a, b, 0, result_text_offset(a)) &&
         same_bytes(a, b, result_text_offset(a), a.result_text_length) &&
         same_bytes(a, b, result_code_offset(a), a.result_code_length);
}

}  // namespace

const std::set<std::int32_t>& store_categories(const RateStore& store) { return store.categories; }

const std::set<std::int32_t>& store_subcategories(const RateStore& store) {
  return store.subcategories;
}

std::size_t filed_record_count(const RateStore& store) { return store.rates.size; }

RateRecord filed_record(const RateStore& store, std::size_t position) {
  return filed_at(store.rates, static_cast<std::uint32_t>(position)).record;
}

void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out) {
  out = records_of(store.rates, key);
}

void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys) {
  const SlotArray& slots = store.rates.slots;
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  for (std::uint32_t group = 0; group < slots.groups; ++group) {
    const std::uint8_t* group_tags = tags + std::size_t{group} * GROUP_BYTES;
    const PackedRecord* group_records = group_slots(slots, group);
    for (std::uint32_t i = 0; i < GROUP_SLOTS; ++i) {
      // A zero tag marks a slot without a record. A key filed three times is appended three times,
      // so a caller that wants distinct keys must drop the repeats.
      if (group_tags[i] != 0) keys.push_back(group_records[i].key);
    }
  }
}

bool key_records_alike(const RateStore& before, const RateStore& after, RateKey key) {
  // The lists of most keys are short; a longer one is left to the caller.
  constexpr std::size_t MOST = 16;
  std::array<const PackedRecord*, MOST> old_slots{};
  std::size_t old_count = 0;
  bool too_many = false;
  find_first(before.rates, key, [&](const PackedRecord& slot) {
    // A list of exactly 16 still fits; the seventeenth slot sets the flag and ends the walk.
    if (old_count == MOST) {
      too_many = true;
      return true;
    }
    old_slots[old_count++] = &slot;
    return false;
  });
  if (too_many || old_count == 0) return false;
  std::size_t new_count = 0;
  bool alike = true;
  find_first(after.rates, key, [&](const PackedRecord& slot) {
    // The count is tested first, so old_slots is not read past the slots gathered. With 3 old
    // records, a fourth new one makes this false and ends the walk; with only 2 new ones it stays
    // true and the final count comparison gives false.
    alike = new_count < old_count && slots_alike(*old_slots[new_count], slot);
    ++new_count;
    return !alike;
  });
  return alike && new_count == old_count;
}

void prefetch_key(const RateStore& store, RateKey key) noexcept {
  prefetch_tags(store.rates, hash_key(key));
}

}  // namespace unitrate::tool
