#include "ratefile/record_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "ratefile/rate_file_format.h"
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

// The library's decoder is the one its build asked for: the portable
// loop where UNITRATE_PORTABLE_DECODER is set or SSE2 is missing.
TEST(RecordDecoder, LibraryTakesThePathItsBuildAskedFor) {
  EXPECT_EQ(record_decoder_path(), RECORD_DECODER_PATH);
#if defined(UNITRATE_PORTABLE_DECODER)
  EXPECT_EQ(record_decoder_path(), DecoderPath::portable);
#endif
}

}  // namespace
}  // namespace unitrate
