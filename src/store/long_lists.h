#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/always_inline.h"
#include "store/key_hash.h"
#include "store/large_block_allocator.h"
#include "store/packed_record.h"
#include "store/rate_key.h"

namespace unitrate {

// The table keeps at most this many records of a key under the key's own
// hash. A key's records lie along its search, so a key with many of them
// would make each filing walk all of them (a quadratic load) and every
// search that starts inside the run walk through it. Once a key has more,
// it gets a long list: the first record of each of its selector tuples
// (the one a lookup answers with) is filed in the table under the hash of
// the key and the tuple (tuple_hash), where one tag line and one slot
// find it, and its later records of a tuple already there, which no
// lookup reaches, lie in the long lists' chunks.
inline constexpr std::uint32_t TABLE_RECORDS_PER_KEY = 8;

// Where a record lies: a slot's number, or with this bit set, a record's
// number in the long lists' chunks.
inline constexpr std::uint32_t LONG_PLACE = 0x80000000U;

// The records of one key that has more than TABLE_RECORDS_PER_KEY, in
// filing order, as places. The table's slots among them move when it
// grows, and the table brings their places up to date.
struct LongList {
  RateKey key = 0;
  std::vector<std::uint32_t> places;
};

struct KeyEntry {
  RateKey key;
  std::uint32_t list;  // NO_LONG_LIST: a free entry
};

inline constexpr std::uint32_t NO_LONG_LIST = UINT32_MAX;

// Every long list, the records that no lookup reaches in chunks of slots
// that never move, and an index from key to list that a lookup asks first
// (small, so mostly in the caches, and empty in most stores): it tells
// exactly, before any selector is read, whether a key has a long list.
struct LongLists {
  static constexpr std::uint32_t CHUNK_RECORDS =
      static_cast<std::uint32_t>(LARGE_BLOCK_BYTES / sizeof(PackedRecord));

  std::vector<OwnedBlock> chunks;
  std::vector<LongList> lists;
  std::vector<KeyEntry> by_key;  // open addressing, a power of two long
  std::uint32_t size = 0;        // records in the chunks
};

// The hash of four selectors: their bytes side by side (`bytes`, as a
// slot holds them) and their four lengths, one in each byte of `lengths`.
// A word at a time: a lookup of a long-list key and each filing of one
// hash them.
std::uint64_t selector_hash(const char* bytes, std::uint32_t lengths) noexcept;

// The four lengths as selector_hash takes them.
constexpr std::uint32_t selector_lengths(std::size_t a, std::size_t b, std::size_t c,
                                         std::size_t d) noexcept {
  return static_cast<std::uint32_t>(a | b << 8 | c << 16 | d << 24);
}

// The bytes of four selectors of these lengths, side by side.
constexpr std::size_t selector_bytes(std::uint32_t lengths) noexcept {
  return std::size_t{lengths & 0xFFU} + ((lengths >> 8) & 0xFFU) + ((lengths >> 16) & 0xFFU) +
         (lengths >> 24);
}

inline std::uint32_t selector_lengths_of(const PackedRecord& slot) noexcept {
  const std::uint8_t* n = slot.selector_length;
  return selector_lengths(n[0], n[1], n[2], n[3]);
}

// Whether two slots hold the same four selectors: one selector tuple.
inline bool same_selectors(const PackedRecord& a, const PackedRecord& b) noexcept {
  const std::uint32_t lengths = selector_lengths_of(a);
  return lengths == selector_lengths_of(b) &&
         std::memcmp(a.bytes, b.bytes, selector_bytes(lengths)) == 0;
}

// The hash under which the table files the first record of a long-list
// key's selector tuple: of the key and selector_hash of the tuple, spread
// as hash_key spreads a key, so that the home group, the tag and the
// overflow bit all depend on both.
constexpr std::uint64_t tuple_hash(RateKey key, std::uint64_t selectors) noexcept {
  const std::uint64_t h = (static_cast<std::uint64_t>(key) ^ selectors) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 32);
}

inline std::uint64_t tuple_hash_of(const PackedRecord& slot) noexcept {
  return tuple_hash(slot.key, selector_hash(slot.bytes, selector_lengths_of(slot)));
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
    if (e.list == NO_LONG_LIST) return nullptr;
    if (e.key == key) return &lists.lists[e.list];
  }
}

inline LongList* find_long_list(LongLists& lists, RateKey key) noexcept {
  return const_cast<LongList*>(find_long_list(static_cast<const LongLists&>(lists), key));
}

// Room for one more list, so that add_long_list cannot fail. std::bad_alloc
// leaves the lists as they were (but for unused room).
void reserve_long_list(LongLists& lists);

// Adds `list`, of a key that has none yet; needs the room of
// reserve_long_list.
void add_long_list(LongLists& lists, LongList&& list) noexcept;

// Room for `count` more records in the chunks, so that as many calls of
// add_long_record cannot fail. std::bad_alloc leaves the lists as they
// were (but for unused room).
void reserve_long_records(LongLists& lists, std::uint32_t count);

// Copies `slot` into the chunks; returns its number there. Needs the room
// of reserve_long_records.
std::uint32_t add_long_record(LongLists& lists, const PackedRecord& slot) noexcept;

}  // namespace unitrate
