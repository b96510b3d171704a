#include "ratefile/record_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "common/simd.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/slot_decoder.h"
#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_record_fields.h"

namespace unitrate {
namespace {

// A field of a decoded record against the bytes it came from: numbers bit
// for bit, texts by the plain field rule (read_fixed_text) with blanks
// after the text.
std::string field_mismatch(const unsigned char* bytes, FieldSpan field, std::int32_t value) {
  return value == read_int32(bytes, field) ? "" : "integer differs";
}

std::string field_mismatch(const unsigned char* bytes, FieldSpan field, const float& value) {
  unsigned char written[4];
  write_float32_le(written, value);
  return std::memcmp(written, bytes + field.offset, 4) == 0 ? "" : "real differs";
}

template <std::size_t W>
std::string field_mismatch(const unsigned char* bytes, FieldSpan field, const FixedText<W>& text) {
  if (text.view() != read_fixed_text(bytes, field)) {
    return "text \"" + std::string(text.view()) + "\" differs from the field rule's \"" +
           std::string(read_fixed_text(bytes, field)) + "\"";
  }
  for (std::size_t i = text.length; i < W; ++i) {
    if (text.bytes[i] != ' ') return "byte " + std::to_string(i) + " after the text is no blank";
  }
  return "";
}

// Reals by reference throughout: as values they could pass through an x87
// register, which would quiet a signalling NaN.

// Whether two decoded records are the same in every field, text padding
// included.
bool same_field(std::int32_t a, std::int32_t b) { return a == b; }
bool same_field(const float& a, const float& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
template <std::size_t W>
bool same_field(const FixedText<W>& a, const FixedText<W>& b) {
  return a.length == b.length && std::memcmp(a.bytes, b.bytes, W) == 0;
}

// The record ends the buffer, so a read past it would leave the array
// (and AddressSanitizer would report it).
std::unique_ptr<unsigned char[]> random_record(std::mt19937& random) {
  // Bytes are drawn mostly from the ones the rule treats specially, with
  // runs of one byte now and then, as padding is.
  constexpr unsigned char alphabet[] = {' ', '\t', '\0', 'A', 'z', '\r', 0xA0, 0xFF};
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> chance(0, 3);
  auto bytes = std::make_unique<unsigned char[]>(RECORD_SIZE);
  for (std::size_t i = 0; i < RECORD_SIZE; ++i) {
    bytes[i] = (i > 0 && chance(random) == 0) ? bytes[i - 1] : alphabet[pick(random)];
  }
  return bytes;
}

// Both decoder paths (decode_record takes the SSE2 one on x86-64 unless
// the build forces the portable loop) agree with the field rule on every
// mix of text, blanks, tabs and NULs, and with each other field by field,
// and never look past the record.
TEST(RecordDecoder, BothPathsAgreeWithTheFieldRuleOnRandomRecords) {
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    const auto bytes = random_record(random);
    RateRecord fast;
    RateRecord portable;
    decode_record(bytes.get(), fast);
    decode_record_portable(bytes.get(), portable);
#define UNITRATE_CHECK_FIELD(name, kind, offset, width, column)                 \
  ASSERT_EQ(field_mismatch(bytes.get(), record_field::name, fast.name), "")     \
      << #name << ", round " << round;                                          \
  ASSERT_EQ(field_mismatch(bytes.get(), record_field::name, portable.name), "") \
      << #name << " (portable), round " << round;                               \
  ASSERT_TRUE(same_field(fast.name, portable.name)) << #name << ", round " << round;
    UNITRATE_RATE_RECORD_FIELDS(UNITRATE_CHECK_FIELD)
#undef UNITRATE_CHECK_FIELD
    ASSERT_EQ(fast.status, record_status(fast));
    ASSERT_EQ(portable.status, fast.status);
  }
}

// A random record, with its key fields in the usual ranges half of the
// time (else the slot keeps them in its overflow bytes) and, now and then,
// the "DELETE" text and absent values that decide the status.
std::unique_ptr<unsigned char[]> random_slot_record(std::mt19937& random) {
  auto bytes = random_record(random);
  std::uniform_int_distribution<int> chance(0, 3);
  if (chance(random) < 2) {
    write_int32_le(bytes.get() + record_field::subcategory.offset, chance(random) * 3);
    write_int32_le(bytes.get() + record_field::code.offset, 99'999'999 - chance(random));
  }
  if (chance(random) == 0) {
    std::memcpy(bytes.get() + record_field::result_text.offset,
                chance(random) == 0 ? " DELETE\t" : "DELETE\0", 8);
  }
  if (chance(random) < 2) write_float32_le(bytes.get() + record_field::value1.offset, ABSENT_VALUE);
  if (chance(random) < 2) write_float32_le(bytes.get() + record_field::value2.offset, ABSENT_VALUE);
  return bytes;
}

// Where two slot images differ in what filing and lookups read: the slot's
// header, its text bytes as far as they are used (the results' blank
// padding included), the overflow bytes and the key's hash. Empty when
// they agree.
std::string image_mismatch(const SlotImage& got, const SlotImage& want) {
  const PackedRecord& a = got.slot;
  const PackedRecord& b = want.slot;
  if (a.key != b.key || got.hash != want.hash) return "key or hash";
  if (std::memcmp(a.selector_length, b.selector_length, sizeof a.selector_length) != 0) {
    return "selector lengths";
  }
  if (std::memcmp(&a.value1, &b.value1, 4) != 0 || std::memcmp(&a.value2, &b.value2, 4) != 0) {
    return "values";
  }
  if (a.status != b.status) return "status";
  if (a.result_text_length != b.result_text_length ||
      a.result_code_length != b.result_code_length || a.label1_length != b.label1_length ||
      a.label2_length != b.label2_length || a.inline_label_bytes != b.inline_label_bytes) {
    return "text lengths";
  }
  if (a.flags != b.flags || a.overflow != b.overflow) return "flags or overflow offset";
  const std::size_t used =
      result_code_offset(b) + result_code_room(b.result_code_length) + b.inline_label_bytes;
  for (std::size_t i = 0; i < used; ++i) {
    if (a.bytes[i] != b.bytes[i]) return "text byte " + std::to_string(i);
  }
  if (got.overflow_size != want.overflow_size) return "overflow size";
  if (std::memcmp(got.overflow, want.overflow, want.overflow_size) != 0) return "overflow bytes";
  return "";
}

// Decoding straight into a slot, on either path, gives the image that
// decoding into a RateRecord and packing that under its own key gives, and
// the record comes back from it field for field.
TEST(SlotDecoder, BothPathsAgreeWithDecodingAndPackingOnRandomRecords) {
  std::mt19937 random(54321);
  int own_key_fields = 0;
  int deleted = 0;
  int overflowing = 0;
  for (int round = 0; round < 20000; ++round) {
    const auto bytes = random_slot_record(random);
    RateRecord record;
    decode_record_portable(bytes.get(), record);
    SlotImage want;
    pack_record(record, make_rate_key(record.category, record.subcategory, record.code), want);
    SlotImage fast;
    SlotImage portable;
    decode_slot(bytes.get(), fast);
    decode_slot_portable(bytes.get(), portable);
    ASSERT_EQ(image_mismatch(fast, want), "") << "round " << round;
    ASSERT_EQ(image_mismatch(portable, want), "") << "portable, round " << round;
    const RateRecord back = unpack_record(fast.slot, fast.overflow);
#define UNITRATE_CHECK_FIELD(name, kind, offset, width, column) \
  ASSERT_TRUE(same_field(back.name, record.name)) << #name << ", round " << round;
    UNITRATE_RATE_RECORD_FIELDS(UNITRATE_CHECK_FIELD)
#undef UNITRATE_CHECK_FIELD
    ASSERT_EQ(back.status, record.status);
    own_key_fields += (want.slot.flags & OWN_KEY_FIELDS) != 0 ? 1 : 0;
    deleted += record.status == STATUS_DELETED ? 1 : 0;
    overflowing += want.slot.inline_label_bytes < record.label1.length + record.label2.length;
  }
  // The rounds went through every branch that the image depends on.
  EXPECT_GT(own_key_fields, 1000);
  EXPECT_LT(own_key_fields, 19000);
  EXPECT_GT(deleted, 100);
  EXPECT_GT(overflowing, 300);
}

// The library's decoder is the one its build asked for: the portable
// loop where UNITRATE_NO_SIMD is set or SSE2 is missing.
TEST(RecordDecoder, LibraryTakesThePathItsBuildAskedFor) {
  EXPECT_EQ(record_decoder_path(), RECORD_DECODER_PATH);
#if !defined(UNITRATE_SSE2)
  EXPECT_EQ(record_decoder_path(), DecoderPath::portable);
#endif
}

}  // namespace
}  // namespace unitrate
