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
// Slot numbers are 31 bits wide (the top bit of a place tells the long
// lists' records).
constexpr std::uint32_t MAX_GROUPS = (LONG_PLACE - 1) / GROUP_SLOTS;

constexpr std::uint32_t OVERFLOW_SHIFT = 18;
constexpr std::uint32_t OVERFLOW_BLOCK_BYTES = 1U << OVERFLOW_SHIFT;
// Overflow offsets are 32 bits wide.
constexpr std::size_t MAX_OVERFLOW_BLOCKS = std::size_t{1} << (32 - OVERFLOW_SHIFT);

std::uint64_t capacity_of(std::uint32_t groups) noexcept {
  return std::uint64_t{groups} * RECORDS_PER_FOUR_GROUPS / 4;
}

// Whether `more` records fit into `groups` without growth: the slots that
// records hold up to the table's load, and with the MOVED slots, which
// take room until the table grows, up to a sixteenth more (a group of 15
// slots then holds 14.1 on average, and a search still ends mostly in its
// home group).
bool has_room(const RateTable& table, std::uint32_t groups, std::uint64_t more) noexcept {
  const std::uint64_t capacity = capacity_of(groups);
  const std::uint64_t held = table.slots_taken - table.slots_moved;
  return more <= capacity && held <= capacity - more &&
         table.slots_taken <= capacity + capacity / 16 - more;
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
// that each key's records keep their order; the MOVED slots are left
// behind, their records having been moved from their copies.
void rehash(RateTable& table, std::uint32_t groups) {
  SlotArray fresh = make_slots(groups);
  SlotArray& old = table.slots;
  std::uint32_t taken = 0;
  for (std::uint32_t p = 0; p < table.size; ++p) {
    std::uint32_t& place = position_of(table, p);
    if ((place & LONG_PLACE) != 0) continue;
    PackedRecord* from = slot_at(old, place);
    if ((from->flags & MOVED) != 0) {
      place = from->overflow;
      if ((place & LONG_PLACE) != 0) continue;
      from = slot_at(old, place);
    }
    const bool tuple = (from->flags & TUPLE_FILED) != 0;
    const std::uint32_t moved =
        claim_slot(fresh, tuple ? tuple_hash_of(*from) : hash_key(from->key));
    std::memcpy(static_cast<void*>(slot_at(fresh, moved)), from, sizeof *from);
    place = moved;
    ++taken;
    // Where it went, for its long list's places below (the old slot is
    // dropped with the old table): each such slot is the place of one
    // record only.
    if (tuple) from->overflow = moved;
  }
  for (LongList& list : table.long_lists.lists) {
    for (std::uint32_t& place : list.places) {
      if ((place & LONG_PLACE) == 0) place = slot_at(old, place)->overflow;
    }
  }
  table.slots = std::move(fresh);
  table.slots_taken = taken;
  table.slots_moved = 0;
}

// Grows the table so that `more` records fit.
void grow(RateTable& table, std::uint32_t more) {
  const std::uint32_t groups = table.slots.groups;
  const std::uint32_t doubled = groups > MAX_GROUPS / 2 ? MAX_GROUPS : 2 * groups;
  const std::uint32_t needed =
      groups_for(std::uint64_t{table.slots_taken} - table.slots_moved + more);
  rehash(table, needed > doubled ? needed : doubled);
}

// Grows the table, if it must, so that `more` records fit. Mostly a test
// of the slots taken: those held by records are fewer, or as many.
UNITRATE_ALWAYS_INLINE void make_room(RateTable& table, std::uint32_t more) {
  const std::uint32_t groups = table.slots.groups;
  if (std::uint64_t{table.slots_taken} + more <= capacity_of(groups)) [[likely]] {
    return;
  }
  if (!has_room(table, groups, more)) grow(table, more);
}

// Writes `image` into `slot`, with its overflow offset and FLAGS added to
// its own. `streamed`: past the caches, straight to memory, so that the
// slot's old bytes, which are all overwritten, are not read first.
template <std::uint8_t FLAGS>
UNITRATE_ALWAYS_INLINE void write_slot(PackedRecord& slot, const PackedRecord& image,
                                       std::uint32_t overflow,
                                       [[maybe_unused]] bool streamed) noexcept {
#if defined(UNITRATE_SSE2)
  if (streamed) {
    // The flags and the offset lie in the second 16-byte part, the offset
    // in its last 4 bytes.
    static_assert(offsetof(PackedRecord, flags) == 26 && offsetof(PackedRecord, overflow) == 28);
    const auto* from = reinterpret_cast<const __m128i*>(&image);
    auto* to = reinterpret_cast<__m128i*>(&slot);
    const __m128i keep = _mm_set_epi32(0, -1, -1, -1);
    const __m128i added = _mm_set_epi32(static_cast<int>(overflow), int{FLAGS} << 16, 0, 0);
    _mm_stream_si128(to, _mm_load_si128(from));
    _mm_stream_si128(to + 1, _mm_or_si128(_mm_and_si128(_mm_load_si128(from + 1), keep), added));
    for (std::size_t i = 2; i < sizeof slot / sizeof(__m128i); ++i) {
      _mm_stream_si128(to + i, _mm_load_si128(from + i));
    }
    return;
  }
#endif
  std::memcpy(static_cast<void*>(&slot), &image, sizeof slot);
  slot.overflow = overflow;
  slot.flags = static_cast<std::uint8_t>(slot.flags | FLAGS);
}

bool has_overflow(const PackedRecord& slot) noexcept {
  return (slot.flags & OWN_KEY_FIELDS) != 0 ||
         slot.inline_label_bytes < slot.label1_length + slot.label2_length;
}

// Whether `key`, which has no long list, has TABLE_RECORDS_PER_KEY records.
bool holds_most_records(const RateTable& table, RateKey key) noexcept {
  std::uint32_t count = 0;
  find_first(table, key, [&](const PackedRecord&) { return ++count > TABLE_RECORDS_PER_KEY; });
  return count == TABLE_RECORDS_PER_KEY;
}

// Makes the long list of `key`, whose TABLE_RECORDS_PER_KEY records are in
// the table under the key's hash: each is copied to where its tuple's hash
// leads, or to the chunks where an earlier one has its selectors, and its
// old slot is marked MOVED. std::bad_alloc leaves the records as they were
// (the table may have grown).
LongList* make_long_list(RateTable& table, RateKey key) {
  constexpr std::uint32_t N = TABLE_RECORDS_PER_KEY;
  // Room for everything first: the copies, the list.
  make_room(table, N);
  reserve_long_list(table.long_lists);
  LongList list;
  list.key = key;
  list.places.reserve(2 * std::size_t{N});
  PackedRecord* records[N] = {};
  std::uint32_t count = 0;  // N: the caller has counted them
  find_first(table, key, [&](const PackedRecord& slot) {
    records[count++] = const_cast<PackedRecord*>(&slot);
    return count == N;
  });
  bool first_of_tuple[N];
  std::uint32_t later = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    first_of_tuple[i] = true;
    for (std::uint32_t j = 0; j < i && first_of_tuple[i]; ++j) {
      first_of_tuple[i] = !first_of_tuple[j] || !same_selectors(*records[j], *records[i]);
    }
    if (!first_of_tuple[i]) ++later;
  }
  reserve_long_records(table.long_lists, later);

  // Then the copies, which cannot fail.
  for (std::uint32_t i = 0; i < count; ++i) {
    PackedRecord& from = *records[i];
    std::uint32_t place = 0;
    if (first_of_tuple[i]) {
      const std::uint64_t hash = tuple_hash_of(from);
      place = claim_slot(table.slots, hash);
      write_slot<TUPLE_FILED>(*slot_at(table.slots, place), from, from.overflow,
                              table.slots.streamed);
      ++table.slots_taken;
    } else {
      place = LONG_PLACE | add_long_record(table.long_lists, from);
    }
    from.flags = static_cast<std::uint8_t>(from.flags | MOVED);
    from.overflow = place;
    ++table.slots_moved;
    list.places.push_back(place);
  }
  add_long_list(table.long_lists, std::move(list));
  return find_long_list(table.long_lists, key);
}

// Copies the overflow bytes of `image` behind those filed, where room for
// them has been made; returns their offset.
UNITRATE_ALWAYS_INLINE std::uint32_t put_overflow(RateTable& table,
                                                  const SlotImage& image) noexcept {
  const std::uint32_t extra = image.overflow_size;
  if (extra == 0) return 0;
  const auto overflow = static_cast<std::uint32_t>(((table.overflow.size() - 1) << OVERFLOW_SHIFT) +
                                                   table.overflow_used);
  std::memcpy(static_cast<char*>(table.overflow.back().data()) + table.overflow_used,
              image.overflow, extra);
  table.overflow_used += extra;
  return overflow;
}

// The rest of file_record for a record of a key with a long list: the
// first record of its tuple goes to the table, where lookups find it, a
// later one to the chunks. Out of line, off the path of the other keys.
UNITRATE_NEVER_INLINE void file_in_long_list(RateTable& table, const SlotImage& image,
                                             LongList& list) {
  if (list.places.size() == list.places.capacity()) list.places.reserve(2 * list.places.size());
  const std::uint64_t hash = tuple_hash_of(image.slot);
  const bool later = find_tuple(table, image.slot.key, hash, selector_lengths_of(image.slot),
                                image.slot.bytes) != nullptr;
  FreeSlot free{0, 0};
  if (later) {
    reserve_long_records(table.long_lists, 1);
  } else {
    make_room(table, 1);
    free = find_free_slot(table.slots, hash);
  }

  // Everything that may fail is done: the record is put in place.
  const std::uint32_t overflow = put_overflow(table, image);
  std::uint32_t place = 0;
  if (later) {
    PackedRecord slot;
    write_slot<0>(slot, image.slot, overflow, false);
    place = LONG_PLACE | add_long_record(table.long_lists, slot);
  } else {
    take_slot(table.slots, free.slot, hash);
    write_slot<TUPLE_FILED>(*slot_at(table.slots, free.slot), image.slot, overflow,
                            table.slots.streamed);
    place = free.slot;
    ++table.slots_taken;
  }
  position_of(table, table.size) = place;
  list.places.push_back(place);
  ++table.size;
}

// A hint for filing `image`, a record of a key with a long list.
UNITRATE_NEVER_INLINE void prefetch_tuple_tags(const RateTable& table,
                                               const SlotImage& image) noexcept {
  prefetch_tags(table, tuple_hash_of(image.slot));
}

}  // namespace

void reserve_records(RateTable& table, std::uint64_t more) {
  if (more > UINT64_MAX - table.size) throw std::bad_alloc();
  const std::uint32_t groups = table.slots.groups;
  if (has_room(table, groups, more)) return;
  std::uint32_t target = groups_for(std::uint64_t{table.slots_taken} - table.slots_moved + more);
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
  if (list == nullptr) [[likely]] {
    make_room(table, 1);
    const FreeSlot free = find_free_slot(table.slots, image.hash);
    // Enough slots with the key's tag that the key may have its most
    // records in the table already: if it has, it gets a long list.
    if (free.tagged < TABLE_RECORDS_PER_KEY || !holds_most_records(table, key)) [[likely]] {
      // Everything that may fail is done: the record is put in place.
      const std::uint32_t overflow = put_overflow(table, image);
      take_slot(table.slots, free.slot, image.hash);
      write_slot<0>(*slot_at(table.slots, free.slot), image.slot, overflow, table.slots.streamed);
      position_of(table, position) = free.slot;
      ++table.slots_taken;
      ++table.size;
      return;
    }
    list = make_long_list(table, key);
  }
  file_in_long_list(table, image, *list);
}

void prefetch_tags(const RateTable& table, std::uint64_t hash) noexcept {
  const SlotArray& slots = table.slots;
  if (slots.groups == 0) return;
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  prefetch_line(tags + std::size_t{home_group(hash, slots.groups)} * GROUP_BYTES);
}

void prefetch_for_filing(const RateTable& table, const SlotImage& image) noexcept {
  if (find_long_list(table.long_lists, image.slot.key) != nullptr) [[unlikely]] {
    prefetch_tuple_tags(table, image);
    return;
  }
  prefetch_tags(table, image.hash);
}

RateRecord unpack_slot(const RateTable& table, const PackedRecord& slot) {
  return unpack_record(slot, has_overflow(slot) ? overflow_at(table, slot.overflow) : nullptr);
}

FiledRecord filed_at(const RateTable& table, std::uint32_t position) {
  return {unpack_slot(table, record_at(table, filed_place(table, position)))};
}

RateKey key_filed_at(const RateTable& table, std::uint32_t position) noexcept {
  return record_at(table, filed_place(table, position)).key;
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
  table.slots_moved = 0;
  table.long_lists = LongLists{};
}

}  // namespace unitrate
