#include "store/packed_record.h"

#include <cstring>
#include <string_view>

#include "common/float_bits.h"
#include "store/key_hash.h"

namespace unitrate {

namespace {

constexpr std::int64_t CODES = 100'000'000;

// The category, subcategory and code that `key` was made from, if they
// were in the usual ranges (subcategory 0-9, code 0-99,999,999), which
// make the key one of a kind: floor division by 10^8 and by 10.
struct KeyFields {
  std::int64_t category;
  std::int64_t subcategory;
  std::int64_t code;
};

KeyFields fields_of(RateKey key) noexcept {
  std::int64_t high = key / CODES;
  std::int64_t code = key % CODES;
  if (code < 0) {
    code += CODES;
    --high;
  }
  std::int64_t category = high / 10;
  std::int64_t subcategory = high % 10;
  if (subcategory < 0) {
    subcategory += 10;
    --category;
  }
  return {category, subcategory, code};
}

// Whether `key` gives back the record's own fields: a record may be filed
// under any key, not only the one its fields make.
bool key_gives_fields_of(const RateRecord& record, RateKey key) noexcept {
  const KeyFields f = fields_of(key);
  return f.category == record.category && f.subcategory == record.subcategory &&
         f.code == record.code;
}

// A text's bytes at `at`, as wide as its field: the blank padding after
// it is overwritten by the next text, so the texts end up side by side.
template <std::size_t W>
char* put(char* at, const FixedText<W>& text) noexcept {
  std::memcpy(at, text.bytes, W);
  return at + text.length;
}

}  // namespace

void pack_record(const RateRecord& record, RateKey key, SlotImage& image) noexcept {
  // Built whole and copied in one piece, so that no byte of the slot is
  // left unwritten.
  PackedRecord p{};
  p.key = key;
  p.selector_length[0] = record.selector1.length;
  p.selector_length[1] = record.selector2.length;
  p.selector_length[2] = record.selector3.length;
  p.selector_length[3] = record.selector4.length;
  copy_float_bits(p.value1, record.value1);
  copy_float_bits(p.value2, record.value2);
  p.status = static_cast<std::int8_t>(record.status);
  p.result_text_length = record.result_text.length;
  p.result_code_length = record.result_code.length;
  p.label1_length = record.label1.length;
  p.label2_length = record.label2.length;

  // The hot texts always fit: 48 bytes of selectors and 35 of results.
  static_assert(SELECTOR_BYTES + decltype(RateRecord::result_text)::capacity +
                    decltype(RateRecord::result_code)::capacity <=
                sizeof(PackedRecord::bytes));
  char* at = p.bytes;
  at = put(at, record.selector1);
  at = put(at, record.selector2);
  at = put(at, record.selector3);
  at = put(at, record.selector4);
  // The results keep their blank padding up to the widths a lookup writes.
  std::memcpy(at, record.result_text.bytes, sizeof record.result_text.bytes);
  at += result_text_room(record.result_text.length);
  std::memcpy(at, record.result_code.bytes, sizeof record.result_code.bytes);
  at += result_code_room(record.result_code.length);

  char labels[LABEL_BYTES];
  std::memcpy(labels, record.label1.bytes, record.label1.length);
  std::memcpy(labels + record.label1.length, record.label2.bytes, record.label2.length);
  const std::size_t label_total = std::size_t{record.label1.length} + record.label2.length;
  const auto room = static_cast<std::size_t>(p.bytes + sizeof p.bytes - at);
  const std::size_t inline_labels = label_total < room ? label_total : room;
  std::memcpy(at, labels, inline_labels);
  p.inline_label_bytes = static_cast<std::uint8_t>(inline_labels);

  char* overflow = image.overflow;
  std::memcpy(overflow, labels + inline_labels, label_total - inline_labels);
  overflow += label_total - inline_labels;
  if (!key_gives_fields_of(record, key)) {
    p.flags |= OWN_KEY_FIELDS;
    const std::int32_t fields[3] = {record.category, record.subcategory, record.code};
    std::memcpy(overflow, fields, sizeof fields);
    overflow += sizeof fields;
  }
  image.overflow_size = static_cast<std::uint32_t>(overflow - image.overflow);
  image.hash = hash_key(key);
  std::memcpy(static_cast<void*>(&image.slot), &p, sizeof p);
}

RateRecord unpack_record(const PackedRecord& slot, const char* overflow) noexcept {
  RateRecord r;
  const std::size_t label_total = std::size_t{slot.label1_length} + slot.label2_length;
  const std::size_t outside_labels = label_total - slot.inline_label_bytes;
  if ((slot.flags & OWN_KEY_FIELDS) != 0) {
    std::int32_t fields[3];
    std::memcpy(fields, overflow + outside_labels, sizeof fields);
    r.category = fields[0];
    r.subcategory = fields[1];
    r.code = fields[2];
  } else {
    const KeyFields f = fields_of(slot.key);
    r.category = static_cast<std::int32_t>(f.category);
    r.subcategory = static_cast<std::int32_t>(f.subcategory);
    r.code = static_cast<std::int32_t>(f.code);
  }
  const char* at = slot.bytes;
  const auto take = [&at](std::size_t length) {
    const std::string_view text(at, length);
    at += length;
    return text;
  };
  assign(r.selector1, take(slot.selector_length[0]));
  assign(r.selector2, take(slot.selector_length[1]));
  assign(r.selector3, take(slot.selector_length[2]));
  assign(r.selector4, take(slot.selector_length[3]));
  assign(r.result_text, std::string_view(at, slot.result_text_length));
  at += result_text_room(slot.result_text_length);
  assign(r.result_code, std::string_view(at, slot.result_code_length));
  at += result_code_room(slot.result_code_length);

  char labels[LABEL_BYTES];
  std::memcpy(labels, at, slot.inline_label_bytes);
  if (outside_labels != 0) std::memcpy(labels + slot.inline_label_bytes, overflow, outside_labels);
  assign(r.label1, std::string_view(labels, slot.label1_length));
  assign(r.label2, std::string_view(labels + slot.label1_length, slot.label2_length));

  copy_float_bits(r.value1, slot.value1);
  copy_float_bits(r.value2, slot.value2);
  r.status = status_of(slot);
  return r;
}

}  // namespace unitrate
