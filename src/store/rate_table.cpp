#include "store/rate_table.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "common/simd.h"

// Slots are written with streaming stores where SSE2 is built
// (common/simd.h), else with plain copies.
#if defined(UNITRATE_SSE2)
#  include <emmintrin.h>
#endif

namespace unitrate {

namespace {

// At most 13.25 of a group's 15 slots are taken on average (a load of
// 0.88, RECORDS_PER_FOUR_GROUPS in four groups): a search then mostly ends
// in its home group, and the free slots cost 17 bytes per record.
constexpr std::uint32_t RECORDS_PER_FOUR_GROUPS = 53;
// Slot numbers are 31 bits wide (the top bit of a place in the filing
// order tells long-list records).
constexpr std::uint32_t MAX_GROUPS = (RateTable::LONG_RECORD - 1) / GROUP_SLOTS;

constexpr std::uint32_t POSITION_SHIFT = 16;
constexpr std::uint32_t POSITIONS_PER_BLOCK = 1U << POSITION_SHIFT;
constexpr std::uint32_t OVERFLOW_SHIFT = 18;
constexpr std::uint32_t OVERFLOW_BLOCK_BYTES = 1U << OVERFLOW_SHIFT;
// Overflow offsets are 32 bits wide.
constexpr std::size_t MAX_OVERFLOW_BLOCKS = std::size_t{1} << (32 - OVERFLOW_SHIFT);

std::uint64_t capacity_of(std::uint32_t groups) noexcept {
  return std::uint64_t{groups} * RECORDS_PER_FOUR_GROUPS / 4;
}

std::uint32_t groups_for(std::uint64_t records) {
  // More records than slots never fit (and 4 x records cannot wrap round).
  if (records > std::uint64_t{MAX_GROUPS} * GROUP_SLOTS) throw std::bad_alloc();
  const std::uint64_t groups =
      (4 * records + RECORDS_PER_FOUR_GROUPS - 1) / RECORDS_PER_FOUR_GROUPS;
  if (groups > MAX_GROUPS) throw std::bad_alloc();
  return groups == 0 ? 1U : static_cast<std::uint32_t>(groups);
}

PackedRecord* slot_at(SlotArray& slots, std::uint32_t slot) noexcept {
  return const_cast<PackedRecord*>(slot_at(std::as_const(slots), slot));
}

std::uint32_t& position_of(RateTable& table, std::uint32_t position) noexcept {
  return static_cast<std::uint32_t*>(
      table.positions[position >> POSITION_SHIFT].data())[position & (POSITIONS_PER_BLOCK - 1)];
}

std::uint32_t position_of(const RateTable& table, std::uint32_t position) noexcept {
  return static_cast<const std::uint32_t*>(
      table.positions[position >> POSITION_SHIFT].data())[position & (POSITIONS_PER_BLOCK - 1)];
}

const char* overflow_at(const RateTable& table, std::uint32_t offset) noexcept {
  return static_cast<const char*>(table.overflow[offset >> OVERFLOW_SHIFT].data()) +
         (offset & (OVERFLOW_BLOCK_BYTES - 1));
}

SlotArray make_slots(std::uint32_t groups) {
  SlotArray a;
  const std::uint64_t slots = std::uint64_t{groups} * GROUP_SLOTS;
  if (slots * sizeof(PackedRecord) > SIZE_MAX) throw std::bad_alloc();
  // A small table keeps small pages, so that a small store stays small.
  const bool huge_pages = slots * sizeof(PackedRecord) >= HUGE_PAGE_ADVICE_BYTES;
  const auto tag_bytes = static_cast<std::size_t>(std::uint64_t{groups} * GROUP_BYTES);
  a.tags = OwnedBlock(tag_bytes);
  // Tags are read at random, once per record filed and per lookup: in huge
  // pages those reads rarely miss the TLB.
  if (huge_pages) {
    advise_huge_pages(a.tags.data(), tag_bytes);
    prefault_block(a.tags.data(), tag_bytes);
  }
  std::memset(a.tags.data(), 0, tag_bytes);
  const std::uint64_t chunk_count = (slots + SlotArray::CHUNK_SLOTS - 1) / SlotArray::CHUNK_SLOTS;
  a.chunks.reserve(static_cast<std::size_t>(chunk_count));
  for (std::uint64_t c = 0; c < chunk_count; ++c) {
    const std::uint64_t left = slots - c * SlotArray::CHUNK_SLOTS;
    const std::uint64_t n = left < SlotArray::CHUNK_SLOTS ? left : SlotArray::CHUNK_SLOTS;
    // A whole chunk takes a whole large block (the few bytes past its
    // groups stay unused), so that it can lie in one huge page.
    const auto bytes = n == SlotArray::CHUNK_SLOTS
                           ? LARGE_BLOCK_BYTES
                           : static_cast<std::size_t>(n * sizeof(PackedRecord));
    a.chunks.emplace_back(bytes);
    // Records land all over the table, so every page of it is written
    // soon: taken now, at once, rather than faulted in one at a time.
    if (huge_pages) {
      advise_huge_pages(a.chunks.back().data(), bytes);
      prefault_block(a.chunks.back().data(), bytes);
    }
  }
  a.groups = groups;
  a.streamed = huge_pages;
  return a;
}

// The first free slot of the search for a key with `hash`, and how many
// slots along the way carry the key's tag (at least as many as the key's
// records there). Sets the overflow bits of the full groups passed.
struct FreeSlot {
  std::uint32_t slot;
  std::uint32_t tagged;
};

inline FreeSlot find_free_slot(SlotArray& slots, std::uint64_t hash) noexcept {
  const std::uint8_t tag = slot_tag(hash);
  auto* tags = static_cast<std::uint8_t*>(slots.tags.data());
  std::uint32_t group = home_group(hash, slots.groups);
  std::uint32_t tagged = 0;
  for (;;) {
    std::uint8_t* group_tags = tags + std::size_t{group} * GROUP_BYTES;
    const TagMatch m = match_tags(group_tags, tag);
    // Mostly no bit or one: a loop, not a popcount, which x86-64 without
    // POPCNT makes a dozen instructions.
    for (std::uint32_t h = m.hits; h != 0; h &= h - 1) ++tagged;
    if (m.free != 0) {
      return {group * GROUP_SLOTS + static_cast<std::uint32_t>(std::countr_zero(m.free)), tagged};
    }
    group_tags[OVERFLOW_BYTE] |= overflow_bit(hash);
    group = group + 1 == slots.groups ? 0 : group + 1;
  }
}

void take_slot(SlotArray& slots, std::uint32_t slot, std::uint64_t hash) noexcept {
  static_cast<std::uint8_t*>(
      slots.tags.data())[std::size_t{slot / GROUP_SLOTS} * GROUP_BYTES + slot % GROUP_SLOTS] =
      slot_tag(hash);
}

// Takes the first free slot of the search for a key with `hash`.
std::uint32_t claim_slot(SlotArray& slots, std::uint64_t hash) noexcept {
  const std::uint32_t slot = find_free_slot(slots, hash).slot;
  take_slot(slots, slot, hash);
  return slot;
}

// Moves every record into a table of `groups` groups, in filing order, so
// that each key's records keep their order.
void rehash(RateTable& table, std::uint32_t groups) {
  SlotArray fresh = make_slots(groups);
  for (std::uint32_t p = 0; p < table.size; ++p) {
    std::uint32_t& slot = position_of(table, p);
    if ((slot & RateTable::LONG_RECORD) != 0) continue;
    const PackedRecord& old = *slot_at(std::as_const(table.slots), slot);
    const std::uint32_t moved = claim_slot(fresh, hash_key(old.key));
    std::memcpy(static_cast<void*>(slot_at(fresh, moved)), &old, sizeof old);
    slot = moved;
  }
  table.slots = std::move(fresh);
}

// Writes `image` into `slot`, with its overflow offset. `streamed`: past
// the caches, straight to memory, so that the slot's old bytes, which are
// all overwritten, are not read first.
void write_slot(PackedRecord& slot, const PackedRecord& image, std::uint32_t overflow,
                [[maybe_unused]] bool streamed) noexcept {
#if defined(UNITRATE_SSE2)
  if (streamed) {
    // The offset takes the last 4 bytes of the second 16-byte part.
    static_assert(offsetof(PackedRecord, overflow) == 28);
    const auto* from = reinterpret_cast<const __m128i*>(&image);
    auto* to = reinterpret_cast<__m128i*>(&slot);
    const __m128i keep = _mm_set_epi32(0, -1, -1, -1);
    const __m128i offset = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(overflow)), 12);
    _mm_stream_si128(to, _mm_load_si128(from));
    _mm_stream_si128(to + 1, _mm_or_si128(_mm_and_si128(_mm_load_si128(from + 1), keep), offset));
    for (std::size_t i = 2; i < sizeof slot / sizeof(__m128i); ++i) {
      _mm_stream_si128(to + i, _mm_load_si128(from + i));
    }
    return;
  }
#endif
  std::memcpy(static_cast<void*>(&slot), &image, sizeof slot);
  slot.overflow = overflow;
}

bool has_overflow(const PackedRecord& slot) noexcept {
  return (slot.flags & OWN_KEY_FIELDS) != 0 ||
         slot.inline_label_bytes < slot.label1_length + slot.label2_length;
}

}  // namespace

void reserve_records(RateTable& table, std::uint64_t more) {
  if (more > UINT64_MAX - table.size) throw std::bad_alloc();
  const std::uint64_t wanted = std::uint64_t{table.slots_taken} + more;
  const std::uint32_t groups = table.slots.groups;
  if (wanted <= capacity_of(groups)) return;
  std::uint32_t target = groups_for(wanted);
  // A run of small loads onto a large store grows it by a quarter at a
  // time, not once per load.
  const std::uint32_t step = groups + groups / 4;
  if (groups != 0 && target < step && step <= MAX_GROUPS) target = step;
  rehash(table, target);
}

void file_record(RateTable& table, RateKey key, const RateRecord& record) {
  SlotImage image;
  pack_record(record, key, image);
  file_record(table, image);
  // One record at a time: each is made visible at once, where it was
  // written past the caches.
  if (table.slots.streamed) finish_streamed_writes();
}

void file_record(RateTable& table, const SlotImage& image) {
  // Positions are 32-bit; NO_RECORD itself is never a position.
  if (table.size == NO_RECORD) throw std::bad_alloc();
  // Each step either cannot fail or leaves the records as they were: room
  // for the position, then for the slot, then for the overflow bytes, and
  // then the record is put in place, which cannot fail. A block made by an
  // earlier call that failed later is used, not made again.
  const std::uint32_t position = table.size;
  if (table.positions.size() == position >> POSITION_SHIFT) {
    table.positions.reserve(table.positions.size() + 1);
    table.positions.emplace_back(POSITIONS_PER_BLOCK * sizeof(std::uint32_t));
    // A large table that has room for the block's records is being filled
    // by a load, which writes the block through: its pages are taken at
    // once.
    if (table.slots.streamed && capacity_of(table.slots.groups) >= position + POSITIONS_PER_BLOCK) {
      prefault_block(table.positions.back().data(), table.positions.back().bytes());
    }
  }
  const std::uint32_t extra = image.overflow_size;
  if (extra != 0 &&
      (table.overflow.empty() || table.overflow_used + extra > OVERFLOW_BLOCK_BYTES)) {
    if (table.overflow.size() == MAX_OVERFLOW_BLOCKS) throw std::bad_alloc();
    table.overflow.reserve(table.overflow.size() + 1);
    // The same when the room left holds as many records as each block
    // took so far: this one is likely to fill too.
    const bool will_fill =
        table.slots.streamed && !table.overflow.empty() &&
        capacity_of(table.slots.groups) - position >= position / table.overflow.size();
    table.overflow.emplace_back(OVERFLOW_BLOCK_BYTES);
    if (will_fill) prefault_block(table.overflow.back().data(), OVERFLOW_BLOCK_BYTES);
    table.overflow_used = 0;
  }

  const RateKey key = image.slot.key;
  LongList* list = find_long_list(table.long_lists, key);
  FreeSlot free{0, 0};
  if (list == nullptr) {
    if (table.slots_taken + std::uint64_t{1} > capacity_of(table.slots.groups)) {
      const std::uint32_t groups = table.slots.groups;
      const std::uint32_t doubled = groups > MAX_GROUPS / 2 ? MAX_GROUPS : 2 * groups;
      const std::uint32_t needed = groups_for(table.slots_taken + std::uint64_t{1});
      rehash(table, needed > doubled ? needed : doubled);
    }
    free = find_free_slot(table.slots, image.hash);
    // Enough slots with the key's tag that the key may have its most
    // records in the table already: if it has, they move to a long list.
    if (free.tagged >= TABLE_RECORDS_PER_KEY) {
      const PackedRecord* records[TABLE_RECORDS_PER_KEY];
      std::uint32_t count = 0;
      find_first(table, key, [&](const PackedRecord& slot) {
        if (count < TABLE_RECORDS_PER_KEY) records[count] = &slot;
        return ++count > TABLE_RECORDS_PER_KEY;
      });
      if (count == TABLE_RECORDS_PER_KEY) {
        make_long_list(table.long_lists, key, records, count);
        list = find_long_list(table.long_lists, key);
      }
    }
  }
  if (list != nullptr) reserve_long_record(table.long_lists, *list);

  // Everything that may fail is done: the record is put in place.
  std::uint32_t overflow = 0;
  if (extra != 0) {
    overflow = static_cast<std::uint32_t>(((table.overflow.size() - 1) << OVERFLOW_SHIFT) +
                                          table.overflow_used);
    std::memcpy(static_cast<char*>(table.overflow.back().data()) + table.overflow_used,
                image.overflow, extra);
    table.overflow_used += extra;
  }
  if (list != nullptr) {
    PackedRecord slot;
    write_slot(slot, image.slot, overflow, false);
    position_of(table, position) =
        RateTable::LONG_RECORD | add_long_record(table.long_lists, *list, slot);
  } else {
    take_slot(table.slots, free.slot, image.hash);
    write_slot(*slot_at(table.slots, free.slot), image.slot, overflow, table.slots.streamed);
    position_of(table, position) = free.slot;
    ++table.slots_taken;
  }
  ++table.size;
}

void prefetch_tags(const RateTable& table, std::uint64_t hash) noexcept {
  const SlotArray& slots = table.slots;
  if (slots.groups == 0) return;
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  prefetch_line(tags + std::size_t{home_group(hash, slots.groups)} * GROUP_BYTES);
}

void prefetch_for_filing(const RateTable& table, const SlotImage& image) noexcept {
  if (const LongList* list = find_long_list(table.long_lists, image.slot.key)) {
    prefetch_index_entry(*list, image.slot);
    return;
  }
  prefetch_tags(table, image.hash);
}

RateRecord unpack_slot(const RateTable& table, const PackedRecord& slot) {
  return unpack_record(slot, has_overflow(slot) ? overflow_at(table, slot.overflow) : nullptr);
}

FiledRecord filed_at(const RateTable& table, std::uint32_t position) {
  const std::uint32_t place = position_of(table, position);
  if ((place & RateTable::LONG_RECORD) != 0) {
    return {unpack_slot(table, long_record(table.long_lists, place & ~RateTable::LONG_RECORD))};
  }
  return {unpack_slot(table, *slot_at(table.slots, place))};
}

RateKey key_filed_at(const RateTable& table, std::uint32_t position) noexcept {
  const std::uint32_t place = position_of(table, position);
  if ((place & RateTable::LONG_RECORD) != 0) {
    return long_record(table.long_lists, place & ~RateTable::LONG_RECORD).key;
  }
  return slot_at(table.slots, place)->key;
}

std::vector<RateRecord> records_of(const RateTable& table, RateKey key) {
  std::vector<RateRecord> records;
  for_each_slot_of_key(table, key, [&](const PackedRecord& slot) {
    records.push_back(unpack_slot(table, slot));
    return true;
  });
  return records;
}

void finish_streamed_writes() noexcept {
#if defined(UNITRATE_SSE2)
  _mm_sfence();
#endif
}

void clear(RateTable& table) noexcept {
  table.slots = SlotArray{};
  table.positions.clear();
  table.overflow.clear();
  table.overflow_used = 0;
  table.size = 0;
  table.slots_taken = 0;
  table.long_lists = LongLists{};
}

}  // namespace unitrate
