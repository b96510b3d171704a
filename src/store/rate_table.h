#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "store/large_block_allocator.h"
#include "store/rate_key.h"
#include "store/rate_record.h"

namespace unitrate {

// A record as filed: the record and the position of the next record of
// the same key (NO_RECORD at the end of the key's list).
struct FiledRecord {
  RateRecord record;
  std::uint32_t next;
};

inline constexpr std::uint32_t NO_RECORD = UINT32_MAX;

// Where a key's list starts and ends among the filed records.
struct KeyList {
  std::uint32_t first;
  std::uint32_t last;
};

// Every record of the store in the order filed, with one hash map from
// each key to its list. A key's list is a chain through the records, so
// filing appends to one array instead of allocating a small array per
// key; in the usual file, sorted by key, a key's records lie side by side.
//
// The records live in fixed-size chunks: filing never moves a record, a
// growing store never holds two copies of itself, and a chunk's memory is
// reserved, not touched, until records fill it. A chunk is 4 MiB: two huge
// pages where the system has them, for every chunk after the first (see
// LargeBlockAllocator).
//
// The map hashes with the identity on the key, which boost's flat map
// mixes before it picks a bucket, so keys with a decimal structure
// (sequential codes, round numbers, one category) still spread evenly.
struct RateTable {
  static constexpr std::uint32_t CHUNK_RECORDS =
      static_cast<std::uint32_t>(2 * LARGE_BLOCK_BYTES / sizeof(FiledRecord));
  using Chunk = std::vector<FiledRecord, LargeBlockAllocator<FiledRecord>>;

  boost::unordered_flat_map<RateKey, KeyList, boost::hash<RateKey>, std::equal_to<>,
                            LargeBlockAllocator<std::pair<const RateKey, KeyList>>>
      keys;
  std::vector<Chunk> chunks;
  std::uint32_t size = 0;
};

// Appends `record` to the list of `key`. Either the record is filed whole,
// or std::bad_alloc leaves the table as it was.
void file_record(RateTable& table, RateKey key, const RateRecord& record);

inline const FiledRecord& filed_at(const RateTable& table, std::uint32_t position) noexcept {
  return table.chunks[position / RateTable::CHUNK_RECORDS][position % RateTable::CHUNK_RECORDS];
}

// The first record of `key`'s list, or nullptr if the key has none.
inline const FiledRecord* first_record(const RateTable& table, RateKey key) noexcept {
  const auto entry = table.keys.find(key);
  return entry == table.keys.end() ? nullptr : &filed_at(table, entry->second.first);
}

// The record after `filed` in its key's list, or nullptr at the end.
inline const FiledRecord* next_record(const RateTable& table, const FiledRecord& filed) noexcept {
  return filed.next == NO_RECORD ? nullptr : &filed_at(table, filed.next);
}

// Releases every record and key.
void clear(RateTable& table) noexcept;

}  // namespace unitrate
