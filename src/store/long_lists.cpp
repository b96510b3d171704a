#include "store/long_lists.h"

#include <cstring>
#include <new>
#include <utility>

#include "store/tag_group.h"

namespace unitrate {

namespace {

// Long-list records are numbered below this, as the filing order tells
// them from table slots by the top bit.
constexpr std::uint32_t MAX_LONG_RECORDS = 0x7FFFFFFFU;

bool same_selectors(const PackedRecord& a, const PackedRecord& b) noexcept {
  return std::memcmp(a.selector_length, b.selector_length, sizeof a.selector_length) == 0 &&
         std::memcmp(a.bytes, b.bytes, result_text_offset(a)) == 0;
}

std::size_t power_of_two_above(std::size_t n) {
  std::size_t size = 16;
  while (size < n) {
    if (size > SIZE_MAX / 2) throw std::bad_alloc();
    size *= 2;
  }
  return size;
}

// Chunks enough for `records` long-list records in all.
void reserve_chunks(LongLists& lists, std::uint64_t records) {
  if (records <= std::uint64_t{lists.chunks.size()} * LongLists::CHUNK_RECORDS) return;
  if (records > MAX_LONG_RECORDS) throw std::bad_alloc();
  const std::uint64_t chunks = (records + LongLists::CHUNK_RECORDS - 1) / LongLists::CHUNK_RECORDS;
  if (chunks <= lists.chunks.size()) return;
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

std::vector<SelectorEntry> grown_index(const std::vector<SelectorEntry>& index, std::size_t size) {
  std::vector<SelectorEntry> grown(size, SelectorEntry{0, NO_LONG_RECORD});
  const auto mask = static_cast<std::uint32_t>(size - 1);
  for (const SelectorEntry& e : index) {
    if (e.record == NO_LONG_RECORD) continue;
    std::uint32_t at = e.hash & mask;
    while (grown[at].record != NO_LONG_RECORD) at = (at + 1) & mask;
    grown[at] = e;
  }
  return grown;
}

void add_key(std::vector<KeyEntry>& by_key, RateKey key, std::uint32_t list) noexcept {
  const auto mask = static_cast<std::uint32_t>(by_key.size() - 1);
  std::uint32_t at = static_cast<std::uint32_t>(hash_key(key) >> 32) & mask;
  while (by_key[at].list != NO_LONG_RECORD) at = (at + 1) & mask;
  by_key[at] = {key, list};
}

}  // namespace

std::uint64_t selector_hash(const char* bytes, std::uint32_t lengths) noexcept {
  constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
  const std::size_t n = std::size_t{lengths & 0xFFU} + ((lengths >> 8) & 0xFFU) +
                        ((lengths >> 16) & 0xFFU) + (lengths >> 24);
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

std::uint64_t selector_hash_of(const PackedRecord& slot) noexcept {
  const std::uint8_t* n = slot.selector_length;
  return selector_hash(slot.bytes, selector_lengths(n[0], n[1], n[2], n[3]));
}

void prefetch_index_entry(const LongList& list, const PackedRecord& slot) noexcept {
  const auto mask = static_cast<std::uint32_t>(list.index.size() - 1);
  prefetch_line(&list.index[static_cast<std::uint32_t>(selector_hash_of(slot)) & mask]);
}

void make_long_list(LongLists& lists, RateKey key, const PackedRecord* const* slots,
                    std::uint32_t count) {
  // Room for everything first; then the list is made, which cannot fail.
  if (lists.lists.size() >= MAX_LONG_RECORDS) throw std::bad_alloc();
  if (2 * (lists.lists.size() + 1) > lists.by_key.size()) {
    std::vector<KeyEntry> grown(power_of_two_above(4 * (lists.lists.size() + 1)),
                                KeyEntry{0, NO_LONG_RECORD});
    for (const KeyEntry& e : lists.by_key) {
      if (e.list != NO_LONG_RECORD) add_key(grown, e.key, e.list);
    }
    lists.by_key = std::move(grown);
  }
  lists.lists.reserve(lists.lists.size() + 1);
  reserve_chunks(lists, std::uint64_t{lists.size} + count + 1);
  LongList list;
  list.key = key;
  list.records.reserve(2 * (std::size_t{count} + 1));
  list.index.assign(power_of_two_above(4 * (std::size_t{count} + 1)),
                    SelectorEntry{0, NO_LONG_RECORD});

  for (std::uint32_t i = 0; i < count; ++i) add_long_record(lists, list, *slots[i]);
  const auto number = static_cast<std::uint32_t>(lists.lists.size());
  lists.lists.push_back(std::move(list));
  add_key(lists.by_key, key, number);
}

void reserve_long_record(LongLists& lists, LongList& list) {
  reserve_chunks(lists, std::uint64_t{lists.size} + 1);
  if (list.records.size() == list.records.capacity()) {
    list.records.reserve(2 * list.records.size());
  }
  if (2 * (std::size_t{list.distinct} + 1) > list.index.size()) {
    list.index = grown_index(list.index, 2 * list.index.size());
  }
}

std::uint32_t add_long_record(LongLists& lists, LongList& list, const PackedRecord& slot) noexcept {
  const std::uint32_t record = lists.size++;
  std::memcpy(static_cast<void*>(const_cast<PackedRecord*>(&long_record(lists, record))), &slot,
              sizeof slot);
  list.records.push_back(record);
  const auto mask = static_cast<std::uint32_t>(list.index.size() - 1);
  const std::uint64_t hash = selector_hash_of(slot);
  const auto low = static_cast<std::uint32_t>(hash);
  for (std::uint32_t at = low & mask;; at = (at + 1) & mask) {
    SelectorEntry& e = list.index[at];
    if (e.record == NO_LONG_RECORD) {
      e = {low, record};
      ++list.distinct;
      return record;
    }
    if (e.hash == low && same_selectors(long_record(lists, e.record), slot)) return record;
  }
}

}  // namespace unitrate
