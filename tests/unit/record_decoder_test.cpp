#include "ratefile/record_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>

#include "ratefile/rate_file_format.h"

namespace unitrate {
namespace {

// The decoder reads text fields its own fast way; it must agree with the
// plain field rule (read_fixed_text) on every mix of text, blanks, tabs and
// NULs, leave the bytes after each text blank, and never look past the
// record. Bytes are drawn mostly from the ones the rule treats specially.
TEST(RecordDecoder, TextsAgreeWithTheFieldRuleOnRandomRecords) {
  std::mt19937 random(12345);
  constexpr unsigned char alphabet[] = {' ', '\t', '\0', 'A', 'z', '\r', 0xA0, 0xFF};
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> chance(0, 3);
  for (int round = 0; round < 20000; ++round) {
    // The record ends the buffer, so a read past it would leave the array
    // (and AddressSanitizer would report it).
    auto* bytes = new unsigned char[RECORD_SIZE];
    for (std::size_t i = 0; i < RECORD_SIZE; ++i) {
      // Runs of one byte now and then, as padding is.
      bytes[i] = (i > 0 && chance(random) == 0) ? bytes[i - 1] : alphabet[pick(random)];
    }
    RateRecord record;
    decode_record(bytes, record);
    namespace f = record_field;
    auto check = [&](const auto& text, FieldSpan field) {
      EXPECT_EQ(text.view(), read_fixed_text(bytes, field)) << "round " << round;
      for (std::size_t i = text.length; i < text.capacity; ++i) {
        ASSERT_EQ(text.bytes[i], ' ') << "round " << round << ", byte " << i;
      }
    };
    check(record.label1, f::label1);
    check(record.label2, f::label2);
    check(record.selector1, f::selector1);
    check(record.selector2, f::selector2);
    check(record.selector3, f::selector3);
    check(record.selector4, f::selector4);
    check(record.result_text, f::result_text);
    check(record.result_code, f::result_code);
    delete[] bytes;
  }
}

}  // namespace
}  // namespace unitrate
