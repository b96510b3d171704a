#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/always_inline.h"
#include "store/key_hash.h"
#include "store/large_block_allocator.h"
#include "store/long_lists.h"
#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_record.h"
#include "store/tag_group.h"

namespace unitrate {

inline constexpr std::uint32_t NO_RECORD = UINT32_MAX;

// The places of the records in filing order lie in blocks of this many.
inline constexpr std::uint32_t POSITION_SHIFT = 16;
inline constexpr std::uint32_t POSITIONS_PER_BLOCK = 1U << POSITION_SHIFT;

// The slots of the table: open addressing over groups of GROUP_SLOTS
// slots, one record in each, with a tag byte per slot in an array of its
// own (about 1 byte per record, so that it stays in the caches). A key's
// search starts at its home group and goes on group by group, as long as
// the group's overflow bits say that a record of such a key went on; in
// each group the slots come in index order. A record is filed into the
// first free slot of its key's search, so the records of a key lie along
// its search in the order they were filed, and a lookup reads the slots
// whose tags match, all at once: one round to memory for all of a key's
// records.
//
// The slots live in chunks of whole groups, just under 2 MiB each, so
// that no allocation is larger than that, which a 32-bit process can
// always find room for.
struct SlotArray {
  static constexpr std::uint32_t CHUNK_GROUPS =
      static_cast<std::uint32_t>(LARGE_BLOCK_BYTES / (GROUP_SLOTS * sizeof(PackedRecord)));
  static constexpr std::uint32_t CHUNK_SLOTS = CHUNK_GROUPS * GROUP_SLOTS;

  OwnedBlock tags;                 // GROUP_BYTES a group; a tag of 0 marks a free slot
  std::vector<OwnedBlock> chunks;  // of CHUNK_SLOTS slots, the last one shorter
  std::uint32_t groups = 0;
  bool streamed = false;  // slots are written past the caches (a large table)
};

// Every record of the store. The slots hold what lookups read: at most
// TABLE_RECORDS_PER_KEY records of a key under the key's hash, and of a
// key with more (one with a long list, long_lists.h), the first record of
// each of its selector tuples under the tuple's hash; that key's later
// records of a tuple, which no lookup reaches, lie in the long lists'
// chunks. Beside them, the place of each record in filing order (for
// filed_at() and for moving the records into a larger table, which
// refiles them in that order), and the overflow bytes of records whose
// labels do not all fit into their slot.
//
// When a key gets its long list, its records in the table are copied to
// where their tuples' hashes lead (or to the chunks), and their old slots
// are marked MOVED, with the place of the copy, which the filing order
// goes through; growth leaves them behind.
//
// A load that knows how many records are coming makes room for them all
// at once (reserve_records), so the table does not grow while a file is
// read; growth moves every record into a new table, which holds both
// tables only for the time of the move.
struct RateTable {
  // Records that fill one chunk of slots.
  static constexpr std::uint32_t CHUNK_RECORDS = SlotArray::CHUNK_SLOTS;

  SlotArray slots;
  LongLists long_lists;
  std::vector<OwnedBlock> positions;  // the place of each record, in filing order
  std::vector<OwnedBlock> overflow;   // overflow bytes, in blocks
  std::uint32_t overflow_used = 0;    // bytes used of the last overflow block
  std::uint32_t size = 0;             // records filed
  std::uint32_t slots_taken = 0;      // slots taken, the MOVED ones included
  std::uint32_t slots_moved = 0;      // MOVED slots
};

// Makes room for `more` records beyond those filed, so that filing them
// does not grow the table. std::bad_alloc leaves the table as it was.
void reserve_records(RateTable& table, std::uint64_t more);

// Appends `record` to the list of `key`. Either the record is filed whole,
// or std::bad_alloc leaves the records as they were (the table may have
// grown).
void file_record(RateTable& table, RateKey key, const RateRecord& record);

// The same for a record packed already, under the key in its slot.
void file_record(RateTable& table, const SlotImage& image);

// Makes the slots written by file_record visible to other threads in
// order (they may have been written past the caches); due after a run of
// file_record calls, before the records are shared.
void finish_streamed_writes() noexcept;

// A hint for filing a record of `key` soon, so that the tags of its home
// group are on their way while other records are decoded. `hash` is
// hash_key(key).
void prefetch_tags(const RateTable& table, std::uint64_t hash) noexcept;

// A hint for filing `image` soon: the tags of the group where its search
// starts, under its key's hash or, where its key has a long list, under
// its tuple's (prefetch_tags).
void prefetch_for_filing(const RateTable& table, const SlotImage& image) noexcept;

// A record as filed, rebuilt from its slot and overflow bytes.
struct FiledRecord {
  RateRecord record;
};

// The record filed at `position` (0 for the first one filed).
FiledRecord filed_at(const RateTable& table, std::uint32_t position);

// The key of the record filed at `position`, read without rebuilding the
// record.
RateKey key_filed_at(const RateTable& table, std::uint32_t position) noexcept;

// Calls visit(slot) for the records of `key` in filing order, in time
// linear in their number, until it returns false.
template <typename Visit>
void for_each_slot_of_key(const RateTable& table, RateKey key, Visit&& visit);

// Every record of `key`, in filing order.
std::vector<RateRecord> records_of(const RateTable& table, RateKey key);

// The record in `slot` of `table`, rebuilt from the slot and its overflow
// bytes.
RateRecord unpack_slot(const RateTable& table, const PackedRecord& slot);

// Releases every record.
void clear(RateTable& table) noexcept;

// The first slot of `group`.
inline const PackedRecord* group_slots(const SlotArray& slots, std::uint32_t group) noexcept {
  const std::uint32_t chunk = group / SlotArray::CHUNK_GROUPS;
  return static_cast<const PackedRecord*>(slots.chunks[chunk].data()) +
         std::size_t{group - chunk * SlotArray::CHUNK_GROUPS} * GROUP_SLOTS;
}

inline const PackedRecord* slot_at(const SlotArray& slots, std::uint32_t slot) noexcept {
  return group_slots(slots, slot / GROUP_SLOTS) + slot % GROUP_SLOTS;
}

// Walks the search under `hash` (a key's, or a tuple's) group by group:
// calls in_group(candidates, hits) for each group, `candidates` being its
// first slot and bit i of `hits` set for each slot i whose tag is the
// hash's, until it returns a record; that record, or nullptr where the
// search ends. Reads no slot; the slots of `hits` are on their way when
// in_group is called.
template <typename InGroup>
UNITRATE_ALWAYS_INLINE const PackedRecord* search_groups(const RateTable& table, std::uint64_t hash,
                                                         const InGroup& in_group) {
  const SlotArray& slots = table.slots;
  if (slots.groups == 0) return nullptr;
  const std::uint8_t tag = slot_tag(hash);
  const std::uint32_t bit = overflow_bit_index(hash);
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  std::uint32_t group = home_group(hash, slots.groups);
  for (;;) {
    const std::uint8_t* group_tags = tags + std::size_t{group} * GROUP_BYTES;
    // A group's taken slots are always its first ones (filing takes the
    // first free slot, and no slot is freed but by clearing the table), and
    // no tag is 0: the tag alone tells the candidates.
    const std::uint32_t hits = match_tags(group_tags, tag).hits;
    if (hits != 0) {
      const PackedRecord* candidates = group_slots(slots, group);
      // All of them requested before the first is read: of the first,
      // whose key is read right away, the second line (where its
      // selectors may end and its results lie); of the others both.
      prefetch_line(reinterpret_cast<const char*>(candidates + std::countr_zero(hits)) + 64);
      for (std::uint32_t h = hits & (hits - 1); h != 0; h &= h - 1) {
        prefetch_slot(candidates + std::countr_zero(h));
      }
      if (const PackedRecord* r = in_group(candidates, hits)) return r;
    }
    if (((group_tags[OVERFLOW_BYTE] >> bit) & 1U) == 0) return nullptr;
    group = group + 1 == slots.groups ? 0 : group + 1;
  }
}

// The candidates of a group one after another, in slot order, for
// find_first. A class with a forced-inline call rather than a lambda, so
// that it is inlined into the lookup with the rest of the search.
template <typename Match>
struct FirstMatchInGroup {
  RateKey key;
  Match& match;

  UNITRATE_ALWAYS_INLINE const PackedRecord* operator()(const PackedRecord* candidates,
                                                        std::uint32_t hits) const {
    for (std::uint32_t h = hits; h != 0; h &= h - 1) {
      const PackedRecord& r = candidates[std::countr_zero(h)];
      if (r.key == key && match(r)) return &r;
    }
    return nullptr;
  }
};

// The first record of `key`, in filing order, for which match(record)
// holds, or nullptr. Reads no slot but those whose tags match, and calls
// match only for those that hold the key, one after another.
template <typename Match>
UNITRATE_ALWAYS_INLINE const PackedRecord* find_first(const RateTable& table, RateKey key,
                                                      Match&& match) {
  return search_groups(table, hash_key(key), FirstMatchInGroup<Match>{key, match});
}

// The record of `key` filed under `hash`, the tuple hash of `key` and the
// four selectors `bytes` of `lengths` (as selector_lengths gives them):
// for a key with a long list, the first record filed with those
// selectors, or nullptr.
UNITRATE_ALWAYS_INLINE const PackedRecord* find_tuple(const RateTable& table, RateKey key,
                                                      std::uint64_t hash, std::uint32_t lengths,
                                                      const char* bytes) noexcept {
  const std::size_t n = selector_bytes(lengths);
  const auto same_tuple = [&](const PackedRecord& r) {
    return (r.flags & TUPLE_FILED) != 0 && selector_lengths_of(r) == lengths &&
           std::memcmp(r.bytes, bytes, n) == 0;
  };
  return search_groups(table, hash, FirstMatchInGroup<decltype(same_tuple)>{key, same_tuple});
}

// The place of the record filed at `position` (see record_at).
inline std::uint32_t filed_place(const RateTable& table, std::uint32_t position) noexcept {
  return static_cast<const std::uint32_t*>(
      table.positions[position >> POSITION_SHIFT].data())[position & (POSITIONS_PER_BLOCK - 1)];
}

// The record at `place` (a slot's number, or LONG_PLACE and a number in
// the long lists' chunks), through a MOVED slot to its copy.
inline const PackedRecord& record_at(const RateTable& table, std::uint32_t place) noexcept {
  if ((place & LONG_PLACE) == 0) {
    const PackedRecord& slot = *slot_at(table.slots, place);
    if ((slot.flags & MOVED) == 0) return slot;
    place = slot.overflow;
    if ((place & LONG_PLACE) == 0) return *slot_at(table.slots, place);
  }
  return long_record(table.long_lists, place & ~LONG_PLACE);
}

template <typename Visit>
void for_each_slot_of_key(const RateTable& table, RateKey key, Visit&& visit) {
  if (const LongList* list = find_long_list(table.long_lists, key)) {
    for (const std::uint32_t place : list->places) {
      if (!visit(record_at(table, place))) return;
    }
    return;
  }
  find_first(table, key, [&](const PackedRecord& slot) { return !visit(slot); });
}

}  // namespace unitrate
