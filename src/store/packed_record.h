#pragma once

#include <cstddef>
#include <cstdint>

#include "store/rate_key.h"
#include "store/rate_record.h"

namespace unitrate {

// A record as the table holds it: one slot of two cache lines. Everything
// a lookup reads lies in the slot: the key, the selectors, the status, the
// values and the result texts. The texts are packed one after another in
// `bytes` (their lengths are in the header): the four selectors without
// padding, then the result text and code blank-padded to the widths that a
// lookup writes (RESULT_TEXT_WIDTH, RESULT_CODE_WIDTH), so that a lookup
// copies them out whole; the labels follow as far as they fit. What does not fit of the labels, and
// the category, subcategory and code when the key alone cannot give them back, lie in the table's
// overflow bytes, which only filed_at() reads.
struct alignas(128) PackedRecord {
  RateKey key;
  std::uint8_t selector_length[4];
  float value1;
  float value2;
  std::int8_t status;
  std::uint8_t result_text_length;
  std::uint8_t result_code_length;
  std::uint8_t label1_length;
  std::uint8_t label2_length;
  std::uint8_t inline_label_bytes;  // how many of label1 and label2 are in `bytes`
  std::uint8_t flags;
  std::uint8_t unused;
  std::uint32_t overflow;  // where the overflow bytes begin, if there are any
  char bytes[96];
};

static_assert(sizeof(PackedRecord) == 128);
static_assert(offsetof(PackedRecord, bytes) == 32);

// The widest the four selectors are together: their file fields.
inline constexpr std::size_t SELECTOR_BYTES =
    decltype(RateRecord::selector1)::capacity + decltype(RateRecord::selector2)::capacity +
    decltype(RateRecord::selector3)::capacity + decltype(RateRecord::selector4)::capacity;

// Slot flags. The record's category, subcategory and code are in its
// overflow bytes.
inline constexpr std::uint8_t OWN_KEY_FIELDS = 1;
// The slot holds the first record of one selector tuple of a key with a
// long list, filed under the hash of the key and the tuple (long_lists.h).
inline constexpr std::uint8_t TUPLE_FILED = 2;
// The slot's record was copied elsewhere when its key got a long list, and
// `overflow` holds the place of the copy; the slot stays taken, unread,
// until the table grows.
inline constexpr std::uint8_t MOVED = 4;

// The bytes of a record's category, subcategory and code in its overflow
// bytes, and of its two labels together.
inline constexpr std::size_t KEY_FIELD_BYTES = 3 * sizeof(std::int32_t);
inline constexpr std::size_t LABEL_BYTES =
    decltype(RateRecord::label1)::capacity + decltype(RateRecord::label2)::capacity;

// Whether make_rate_key(category, subcategory, code) gives these fields
// back (floor division by 10^8 and by 10): exactly when the subcategory is
// 0-9 and the code 0-99,999,999, whatever the category.
constexpr bool key_gives_fields(std::int32_t subcategory, std::int32_t code) noexcept {
  return static_cast<std::uint32_t>(subcategory) <= 9 &&
         static_cast<std::uint32_t>(code) < 100'000'000U;
}

// A record ready to be filed: its slot, whole but for `overflow` (where
// its overflow bytes will lie, which filing decides), those bytes, and the
// hash of its key, which filing needs several times.
//
// The overflow bytes are the labels' bytes that do not fit into the slot,
// then the key fields if the slot keeps them. They lie right behind the
// slot, so that labels written on past the slot's last byte land where
// they belong; a decoder may treat `slot.bytes` and `overflow` as one run
// of bytes (image_text_bytes()).
struct SlotImage {
  PackedRecord slot;
  // Every overflow byte, and room for whole 32-byte stores past them.
  char overflow[LABEL_BYTES + KEY_FIELD_BYTES + 32];
  std::uint32_t overflow_size;
  std::uint64_t hash;
};

static_assert(offsetof(SlotImage, overflow) == sizeof(PackedRecord));

// The slot's text bytes and the overflow bytes behind them, as one run.
inline char* image_text_bytes(SlotImage& image) noexcept {
  return reinterpret_cast<char*>(&image) + offsetof(PackedRecord, bytes);
}

// Packs `record`, filed under `key`, into `image`.
void pack_record(const RateRecord& record, RateKey key, SlotImage& image) noexcept;

// The record back, every field as it was filed; `overflow` points to its
// overflow bytes, if it has any.
RateRecord unpack_record(const PackedRecord& slot, const char* overflow) noexcept;

// The record's status, -1 to 15 (a number, held in a signed byte).
inline std::int32_t status_of(const PackedRecord& slot) noexcept {
  return slot.status;  // NOLINT(bugprone-signed-char-misuse): a number, not a character
}

// The widths of the result fields that a lookup writes.
inline constexpr std::size_t RESULT_TEXT_WIDTH = 28;
inline constexpr std::size_t RESULT_CODE_WIDTH = 5;

// The bytes that a result text or code of `length` takes in a slot: its
// output width, and the one byte more of a text that fills its file field.
constexpr std::size_t result_text_room(std::size_t length) noexcept {
  return length > RESULT_TEXT_WIDTH ? length : RESULT_TEXT_WIDTH;
}
constexpr std::size_t result_code_room(std::size_t length) noexcept {
  return length > RESULT_CODE_WIDTH ? length : RESULT_CODE_WIDTH;
}

// The offset of the result text in `bytes`: behind the selectors.
inline std::size_t result_text_offset(const PackedRecord& slot) noexcept {
  return std::size_t{slot.selector_length[0]} + slot.selector_length[1] + slot.selector_length[2] +
         slot.selector_length[3];
}

// The offset of the result code in `bytes`.
inline std::size_t result_code_offset(const PackedRecord& slot) noexcept {
  return result_text_offset(slot) + result_text_room(slot.result_text_length);
}

}  // namespace unitrate
