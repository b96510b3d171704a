#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/always_inline.h"
#include "store/key_hash.h"
#include "store/large_block_allocator.h"
#include "store/packed_record.h"
#include "store/rate_key.h"

namespace unitrate {

// The table keeps at most this many records of a key. A key's records lie
// along its search, so a key with many of them would make each filing walk
// all of them (a quadratic load) and every search that starts inside the
// run walk through it. Once a key has more, all its records are copied to
// a long list of its own, where its later ones go too, with an index of
// their four selectors. The table keeps its first records: a lookup that
// matches one of them has the first match; only a lookup that does not
// asks the long list.
inline constexpr std::uint32_t TABLE_RECORDS_PER_KEY = 8;

// One entry of a long list's selector index: the record that is the first
// of the list to hold its four selectors, and the low half of their hash.
struct SelectorEntry {
  std::uint32_t hash;
  std::uint32_t record;  // NO_LONG_RECORD: a free entry
};

inline constexpr std::uint32_t NO_LONG_RECORD = UINT32_MAX;

// The records of one key that has more than TABLE_RECORDS_PER_KEY.
struct LongList {
  RateKey key = 0;
  std::vector<std::uint32_t> records;  // in filing order, numbers in LongLists
  std::vector<SelectorEntry> index;    // open addressing, a power of two long
  std::uint32_t distinct = 0;          // entries taken in `index`
};

struct KeyEntry {
  RateKey key;
  std::uint32_t list;  // NO_LONG_RECORD: a free entry
};

// Every long list: their records in chunks of slots that never move, the
// lists, and an index from key to list that a lookup asks first (small,
// so mostly in the caches, and empty in most stores).
struct LongLists {
  static constexpr std::uint32_t CHUNK_RECORDS =
      static_cast<std::uint32_t>(LARGE_BLOCK_BYTES / sizeof(PackedRecord));

  std::vector<OwnedBlock> chunks;
  std::vector<LongList> lists;
  std::vector<KeyEntry> by_key;  // open addressing, a power of two long
  std::uint32_t size = 0;        // records held
};

// The hash of four selectors: their bytes side by side (`bytes`, as a
// slot holds them) and their four lengths, one in each byte of `lengths`.
// A word at a time: this is most of what filing a long-list record costs.
std::uint64_t selector_hash(const char* bytes, std::uint32_t lengths) noexcept;

// The hash of the selectors of `slot`, as its list's index keys it.
std::uint64_t selector_hash_of(const PackedRecord& slot) noexcept;

// The four lengths as selector_hash takes them.
constexpr std::uint32_t selector_lengths(std::size_t a, std::size_t b, std::size_t c,
                                         std::size_t d) noexcept {
  return static_cast<std::uint32_t>(a | b << 8 | c << 16 | d << 24);
}

inline const PackedRecord& long_record(const LongLists& lists, std::uint32_t record) noexcept {
  return static_cast<const PackedRecord*>(
      lists.chunks[record / LongLists::CHUNK_RECORDS].data())[record % LongLists::CHUNK_RECORDS];
}

// The long list of `key`, or nullptr.
UNITRATE_ALWAYS_INLINE const LongList* find_long_list(const LongLists& lists,
                                                      RateKey key) noexcept {
  if (lists.lists.empty()) return nullptr;
  const auto mask = static_cast<std::uint32_t>(lists.by_key.size() - 1);
  for (auto at = static_cast<std::uint32_t>(hash_key(key) >> 32) & mask;; at = (at + 1) & mask) {
    const KeyEntry& e = lists.by_key[at];
    if (e.list == NO_LONG_RECORD) return nullptr;
    if (e.key == key) return &lists.lists[e.list];
  }
}

// The first record of `list` whose selectors hash to `hash` and for which
// match(record) holds, or nullptr.
template <typename Match>
const PackedRecord* find_in_long_list(const LongLists& lists, const LongList& list,
                                      std::uint64_t hash, Match&& match) {
  const auto mask = static_cast<std::uint32_t>(list.index.size() - 1);
  const auto low = static_cast<std::uint32_t>(hash);
  for (std::uint32_t at = low & mask;; at = (at + 1) & mask) {
    const SelectorEntry& e = list.index[at];
    if (e.record == NO_LONG_RECORD) return nullptr;
    if (e.hash == low) {
      const PackedRecord& r = long_record(lists, e.record);
      if (match(r)) return &r;
    }
  }
}

// A hint for filing `slot`, a record of `list`, soon: the index entry
// where its selectors' search starts is on its way while other records
// are decoded. The index of a key with many distinct selectors is larger
// than the caches, and filing would wait for it.
void prefetch_index_entry(const LongList& list, const PackedRecord& slot) noexcept;

// Moves the key's records at `slots` (in filing order, more than
// TABLE_RECORDS_PER_KEY) into a long list of their own. std::bad_alloc
// leaves the lists as they were.
void make_long_list(LongLists& lists, RateKey key, const PackedRecord* const* slots,
                    std::uint32_t count);

// Room for one more record in `list`, so that add_long_record cannot fail.
// std::bad_alloc leaves the lists as they were (but for unused room).
void reserve_long_record(LongLists& lists, LongList& list);

// Appends `slot` to `list`; returns its number in `lists`. Needs the room
// of reserve_long_record.
std::uint32_t add_long_record(LongLists& lists, LongList& list, const PackedRecord& slot) noexcept;

inline LongList* find_long_list(LongLists& lists, RateKey key) noexcept {
  return const_cast<LongList*>(find_long_list(static_cast<const LongLists&>(lists), key));
}

}  // namespace unitrate
