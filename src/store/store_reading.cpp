#include "store/store_reading.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "store/key_hash.h"
#include "store/long_lists.h"
#include "store/packed_record.h"
#include "store/rate_table.h"
#include "store/tag_group.h"

namespace unitrate {

std::size_t filed_record_count(const RateStore& store) noexcept { return store.rates.size; }

RateRecord filed_record(const RateStore& store, std::size_t position) {
  return filed_at(store.rates, static_cast<std::uint32_t>(position)).record;
}

RateKey filed_key(const RateStore& store, std::size_t position) noexcept {
  return key_filed_at(store.rates, static_cast<std::uint32_t>(position));
}

namespace {

// A long list's records lie anywhere in memory: a walk asks for the record
// this many places ahead of the one it reads.
constexpr std::size_t AHEAD = 16;

// Where the record at `place` lies (or its MOVED slot), without reading it.
const void* place_address(const RateTable& table, std::uint32_t place) noexcept {
  if ((place & LONG_PLACE) != 0) return &long_record(table.long_lists, place & ~LONG_PLACE);
  return slot_at(table.slots, place);
}

}  // namespace

void filed_keys(const RateStore& store, std::vector<RateKey>& keys) {
  const RateTable& table = store.rates;
  keys.clear();
  keys.reserve(table.size);
  for (std::uint32_t position = 0; position < table.size; ++position) {
    if (table.size - position > AHEAD) {
      prefetch_line(place_address(table, filed_place(table, position + AHEAD)));
    }
    keys.push_back(record_at(table, filed_place(table, position)).key);
  }
}

void prefetch_filed_record(const RateStore& store, std::size_t position) noexcept {
  const RateTable& table = store.rates;
  if (position >= table.size) return;
  prefetch_slot(place_address(table, filed_place(table, static_cast<std::uint32_t>(position))));
}

std::size_t key_record_count(const RateStore& store, RateKey key) noexcept {
  if (const LongList* list = find_long_list(store.rates.long_lists, key)) {
    return list->places.size();
  }
  std::size_t count = 0;
  for_each_slot_of_key(store.rates, key, [&](const PackedRecord&) {
    ++count;
    return true;
  });
  return count;
}

namespace reading_detail {

void visit_key_records(const RateStore& store, RateKey key, RecordVisitor call, void* visit) {
  const RateTable& table = store.rates;
  if (const LongList* list = find_long_list(table.long_lists, key)) {
    // A long list's records lie anywhere in memory: both lines of the
    // record AHEAD places on are asked for while one is decoded.
    const std::vector<std::uint32_t>& places = list->places;
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (i + AHEAD < places.size()) prefetch_slot(place_address(table, places[i + AHEAD]));
      if (!call(visit, unpack_slot(table, record_at(table, places[i])))) return;
    }
    return;
  }
  for_each_slot_of_key(
      table, key, [&](const PackedRecord& slot) { return call(visit, unpack_slot(table, slot)); });
}

void visit_keys(const RateStore& store, KeyVisitor call, void* visit) {
  // A key's records lie along its search, not side by side: its keys are
  // gathered from the slots and each is visited once. The slots of keys
  // with long lists (one a selector tuple, and the MOVED ones) are passed
  // by, and each such key is taken once from its list, so that a file of
  // a few long keys does not sort a key for each of its records.
  const SlotArray& slots = store.rates.slots;
  const LongLists& lists = store.rates.long_lists;
  std::vector<RateKey> keys;
  keys.reserve(store.rates.slots_taken - store.rates.slots_moved + lists.lists.size());
  const auto* tags = static_cast<const std::uint8_t*>(slots.tags.data());
  for (std::uint32_t group = 0; group < slots.groups; ++group) {
    const std::uint8_t* group_tags = tags + std::size_t{group} * GROUP_BYTES;
    const PackedRecord* group_records = group_slots(slots, group);
    for (std::uint32_t i = 0; i < GROUP_SLOTS; ++i) {
      if (group_tags[i] != 0 && (group_records[i].flags & (TUPLE_FILED | MOVED)) == 0) {
        keys.push_back(group_records[i].key);
      }
    }
  }
  for (const LongList& list : lists.lists) keys.push_back(list.key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const RateKey key : keys) call(visit, key);
}

}  // namespace reading_detail

void prefetch_key_records(const RateStore& store, RateKey key) noexcept {
  prefetch_tags(store.rates, hash_key(key));
}

bool holds_many_records(const RateStore& store, RateKey key) noexcept {
  return find_long_list(store.rates.long_lists, key) != nullptr;
}

namespace {

const PackedRecord& packed(RecordRef record) noexcept {
  return *static_cast<const PackedRecord*>(record.at);
}

// The records of a key in filing order, read one by one: through its long
// list, or gathered from the few slots of a key without one.
class FiledOrder {
 public:
  FiledOrder(const RateTable& table, RateKey key) : table_(table) {
    list_ = find_long_list(table.long_lists, key);
    if (list_ == nullptr) {
      find_first(table, key, [&](const PackedRecord& slot) {
        few_.push_back(&slot);
        return false;
      });
    }
  }

  std::size_t size() const noexcept {
    return list_ != nullptr ? list_->places.size() : few_.size();
  }

  // Record i, the one AHEAD places later asked for.
  const PackedRecord& operator[](std::size_t i) const noexcept {
    if (list_ == nullptr) return *few_[i];
    const std::vector<std::uint32_t>& places = list_->places;
    if (i + AHEAD < places.size()) prefetch_line(place_address(table_, places[i + AHEAD]));
    return record_at(table_, places[i]);
  }

 private:
  const RateTable& table_;
  const LongList* list_ = nullptr;
  std::vector<const PackedRecord*> few_;
};

// Walks the records of `key`, a key without a long list, in filing order:
// the first of each selector tuple into `firsts`, and each record to
// each(slot).
template <typename Each>
void walk_few_records(const RateTable& table, RateKey key, std::vector<RecordRef>& firsts,
                      Each&& each) {
  find_first(table, key, [&](const PackedRecord& slot) {
    const bool first = std::none_of(firsts.begin(), firsts.end(),
                                    [&](RecordRef f) { return same_selectors(packed(f), slot); });
    if (first) firsts.push_back({&slot});
    each(slot);
    return false;
  });
}

RecordTriple triple_of(const RateTable& table, const PackedRecord& slot) {
  const RateRecord r = unpack_slot(table, slot);
  return {r.category, r.code, r.subcategory};
}

}  // namespace

AnswerFields answer_fields(RecordRef record) noexcept {
  const PackedRecord& slot = packed(record);
  AnswerFields fields;
  const char* at = slot.bytes;
  for (std::size_t i = 0; i < fields.selectors.size(); ++i) {
    fields.selectors[i] = std::string_view(at, slot.selector_length[i]);
    at += slot.selector_length[i];
  }
  fields.result_text =
      std::string_view(slot.bytes + result_text_offset(slot), slot.result_text_length);
  fields.result_code =
      std::string_view(slot.bytes + result_code_offset(slot), slot.result_code_length);
  std::memcpy(&fields.value1, &slot.value1, sizeof fields.value1);
  std::memcpy(&fields.value2, &slot.value2, sizeof fields.value2);
  fields.status = status_of(slot);
  return fields;
}

void prefetch_record(RecordRef record) noexcept { prefetch_slot(record.at); }

RateRecord record_of(const RateStore& store, RecordRef record) {
  return unpack_slot(store.rates, packed(record));
}

bool same_answering_records(const RateStore& a, const RateStore& b, RateKey key) {
  const FiledOrder in_a(a.rates, key);
  const FiledOrder in_b(b.rates, key);
  if (in_a.size() != in_b.size()) return false;
  const auto bits = [](float value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
  };
  for (std::size_t i = 0; i < in_a.size(); ++i) {
    const PackedRecord& x = in_a[i];
    const PackedRecord& y = in_b[i];
    const AnswerFields fx = answer_fields({&x});
    const AnswerFields fy = answer_fields({&y});
    if (fx.status != fy.status || bits(fx.value1) != bits(fy.value1) ||
        bits(fx.value2) != bits(fy.value2) || fx.selectors != fy.selectors ||
        fx.result_text != fy.result_text || fx.result_code != fy.result_code) {
      return false;
    }
    // Records whose triple is the one their key reads as keep none of
    // their own: the same key gives both the same.
    if (((x.flags | y.flags) & OWN_KEY_FIELDS) != 0 &&
        triple_of(a.rates, x) != triple_of(b.rates, y)) {
      return false;
    }
  }
  return true;
}

void read_answering_records(const RateStore& store, RateKey key, std::vector<RecordRef>& firsts,
                            std::vector<RecordTriple>& triples) {
  firsts.clear();
  triples.clear();
  const RateTable& table = store.rates;
  bool key_triple_read = false;
  const auto add_triple = [&](const PackedRecord& slot) {
    // Those that keep no triple of their own all have the one their key
    // reads as.
    if ((slot.flags & OWN_KEY_FIELDS) == 0) {
      if (key_triple_read) return;
      key_triple_read = true;
    }
    const RecordTriple t = triple_of(table, slot);
    if (triples.empty() || triples.back() != t) triples.push_back(t);
  };
  if (find_long_list(table.long_lists, key) != nullptr) {
    // The first record of each tuple is the one filed in the table under
    // the tuple's hash.
    const FiledOrder records(table, key);
    firsts.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const PackedRecord& slot = records[i];
      if ((slot.flags & TUPLE_FILED) != 0) firsts.push_back({&slot});
      add_triple(slot);
    }
    return;
  }
  walk_few_records(table, key, firsts, add_triple);
}

void find_same_selectors(const RateStore& store, RateKey key, const std::vector<RecordRef>& records,
                         std::vector<RecordRef>& found) {
  found.assign(records.size(), RecordRef{});
  const RateTable& table = store.rates;
  if (find_long_list(table.long_lists, key) == nullptr) {
    // A few records: each record is compared with their firsts.
    std::vector<RecordRef> firsts;
    walk_few_records(table, key, firsts, [](const PackedRecord&) {});
    for (std::size_t i = 0; i < records.size(); ++i) {
      for (const RecordRef f : firsts) {
        if (same_selectors(packed(f), packed(records[i]))) {
          found[i] = f;
          break;
        }
      }
    }
    return;
  }
  // Each search under the tuple's hash, as a lookup makes it, in stages
  // STEP records apart, each asking for what the next one reads: the
  // record (its selectors), then the tags of its tuple's home group, then
  // the slots whose tags match; so that the search finds them all at hand.
  constexpr std::size_t STEP = 8;
  constexpr std::size_t RING = 4 * STEP;
  std::uint64_t hashes[RING] = {};
  const std::size_t n = records.size();
  const std::uint32_t groups = table.slots.groups;
  const auto* tags = static_cast<const std::uint8_t*>(table.slots.tags.data());
  for (std::size_t i = 0; i < n + 3 * STEP; ++i) {
    if (i < n) prefetch_slot(records[i].at);
    if (i >= STEP && i - STEP < n) {
      const std::size_t j = i - STEP;
      const std::uint64_t hash = tuple_hash_of(packed(records[j]));
      hashes[j % RING] = hash;
      prefetch_tags(table, hash);
    }
    if (i >= 2 * STEP && i - 2 * STEP < n && groups != 0) {
      const std::uint64_t hash = hashes[(i - 2 * STEP) % RING];
      const std::uint32_t group = home_group(hash, groups);
      const std::uint32_t hits =
          match_tags(tags + std::size_t{group} * GROUP_BYTES, slot_tag(hash)).hits;
      if (hits != 0) prefetch_slot(group_slots(table.slots, group) + std::countr_zero(hits));
    }
    if (i >= 3 * STEP) {
      const std::size_t j = i - 3 * STEP;
      const PackedRecord& r = packed(records[j]);
      if (const PackedRecord* match =
              find_tuple(table, key, hashes[j % RING], selector_lengths_of(r), r.bytes)) {
        found[j] = {match};
      }
    }
  }
}

}  // namespace unitrate
