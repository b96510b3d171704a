#include "store/long_lists.h"

#include <cstring>
#include <new>
#include <utility>

namespace unitrate {

namespace {

// Chunk records are numbered below this, as places tell them from table
// slots by the top bit.
constexpr std::uint32_t MAX_LONG_RECORDS = LONG_PLACE - 1;

std::size_t power_of_two_above(std::size_t n) {
  std::size_t size = 16;
  while (size < n) {
    if (size > SIZE_MAX / 2) throw std::bad_alloc();
    size *= 2;
  }
  return size;
}

void add_key(std::vector<KeyEntry>& by_key, RateKey key, std::uint32_t list) noexcept {
  const auto mask = static_cast<std::uint32_t>(by_key.size() - 1);
  std::uint32_t at = static_cast<std::uint32_t>(hash_key(key) >> 32) & mask;
  while (by_key[at].list != NO_LONG_LIST) at = (at + 1) & mask;
  by_key[at] = {key, list};
}

}  // namespace

std::uint64_t selector_hash(const char* bytes, std::uint32_t lengths) noexcept {
  constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
  const std::size_t n = selector_bytes(lengths);
  std::uint64_t h = (lengths + 1) * K;
  std::size_t at = 0;
  for (; at + 8 <= n; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    h = (h ^ word) * K;
    h ^= h >> 29;
  }
  if (at < n) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, n - at);
    h = (h ^ word) * K;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

void reserve_long_list(LongLists& lists) {
  if (lists.lists.size() >= NO_LONG_LIST - 1) throw std::bad_alloc();
  if (2 * (lists.lists.size() + 1) > lists.by_key.size()) {
    std::vector<KeyEntry> grown(power_of_two_above(4 * (lists.lists.size() + 1)),
                                KeyEntry{0, NO_LONG_LIST});
    for (const KeyEntry& e : lists.by_key) {
      if (e.list != NO_LONG_LIST) add_key(grown, e.key, e.list);
    }
    lists.by_key = std::move(grown);
  }
  // Twice the room when it runs out, not one more: many keys with long
  // lists must not make adding them quadratic.
  if (lists.lists.size() == lists.lists.capacity()) lists.lists.reserve(2 * lists.lists.size() + 1);
}

void add_long_list(LongLists& lists, LongList&& list) noexcept {
  const auto number = static_cast<std::uint32_t>(lists.lists.size());
  add_key(lists.by_key, list.key, number);
  lists.lists.push_back(std::move(list));
}

void reserve_long_records(LongLists& lists, std::uint32_t count) {
  const std::uint64_t records = std::uint64_t{lists.size} + count;
  if (records <= std::uint64_t{lists.chunks.size()} * LongLists::CHUNK_RECORDS) return;
  if (records > MAX_LONG_RECORDS) throw std::bad_alloc();
  const std::uint64_t chunks = (records + LongLists::CHUNK_RECORDS - 1) / LongLists::CHUNK_RECORDS;
  lists.chunks.reserve(static_cast<std::size_t>(chunks));
  while (lists.chunks.size() < chunks) {
    lists.chunks.emplace_back(LARGE_BLOCK_BYTES);
    // Lists that filled a chunk are long: the next one is likely to fill
    // too, and its pages are taken at once (the first one, which may hold
    // a few records only, faults its pages in as they are written).
    advise_huge_pages(lists.chunks.back().data(), LARGE_BLOCK_BYTES);
    if (lists.chunks.size() > 1) prefault_block(lists.chunks.back().data(), LARGE_BLOCK_BYTES);
  }
}

std::uint32_t add_long_record(LongLists& lists, const PackedRecord& slot) noexcept {
  const std::uint32_t record = lists.size++;
  std::memcpy(static_cast<void*>(const_cast<PackedRecord*>(&long_record(lists, record))), &slot,
              sizeof slot);
  return record;
}

}  // namespace unitrate
