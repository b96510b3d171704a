#include "store/rate_table.h"

#include <new>
#include <utility>

namespace unitrate {

namespace {

FiledRecord& filed_at(RateTable& table, std::uint32_t position) noexcept {
  return table.chunks[position / RateTable::CHUNK_RECORDS][position % RateTable::CHUNK_RECORDS];
}

}  // namespace

void file_record(RateTable& table, RateKey key, const RateRecord& record) {
  // Positions are 32-bit; NO_RECORD itself is never a position.
  if (table.size == NO_RECORD) throw std::bad_alloc();
  // Each step either cannot fail or leaves the table as it was: room for
  // the record first, then the key, then the append, which cannot fail.
  // A chunk made by an earlier call that failed later is used, not doubled.
  const std::size_t chunk_index = table.size / RateTable::CHUNK_RECORDS;
  if (table.chunks.size() == chunk_index) {
    RateTable::Chunk chunk;
    chunk.reserve(RateTable::CHUNK_RECORDS);
    // The first chunk keeps small pages, so that a small store stays small;
    // once a store outgrows it, its chunks get huge pages.
    if (chunk_index != 0) {
      advise_huge_pages(chunk.data(), RateTable::CHUNK_RECORDS * sizeof(FiledRecord));
    }
    table.chunks.push_back(std::move(chunk));
  }
  const std::uint32_t position = table.size;
  auto [entry, is_new] = table.keys.try_emplace(key, KeyList{position, position});
  table.chunks[chunk_index].push_back(FiledRecord{record, NO_RECORD});
  ++table.size;
  if (!is_new) {
    filed_at(table, entry->second.last).next = position;
    entry->second.last = position;
  }
}

void clear(RateTable& table) noexcept {
  table.keys.clear();
  table.chunks.clear();
  table.size = 0;
}

}  // namespace unitrate
