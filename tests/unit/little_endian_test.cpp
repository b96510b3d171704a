#include "ratefile/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "ratefile/rate_file_format.h"

namespace unitrate {
namespace {

TEST(FileIntegers, AreLittleEndianSignedBothWays) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(read_int32_le(bytes), 0x04030201);
  EXPECT_EQ(read_int32_le(bytes + 4), -1);
  EXPECT_EQ(read_int32(bytes, FieldSpan{4, 4}), -1);

  for (const std::int32_t value : {0, 1, -1, 0x04030201, INT32_MIN, INT32_MAX, -999}) {
    // Written at an odd address, as most fields of a record lie.
    unsigned char out[5] = {0x55, 0x55, 0x55, 0x55, 0x55};
    write_int32_le(out + 1, value);
    EXPECT_EQ(out[0], 0x55);
    const auto bits = static_cast<std::uint32_t>(value);
    EXPECT_EQ(out[1], bits & 0xFF);
    EXPECT_EQ(out[4], bits >> 24);
    EXPECT_EQ(read_int32_le(out + 1), value);
  }
}

TEST(FileReals, KeepEveryBitBothWays) {
  // Signalling and quiet NaNs, with payloads and either sign, negative
  // zero, the smallest subnormal, an infinity and the absent marker.
  for (const std::uint32_t bits : {0x7F800001U, 0xFF800001U, 0x7FA00000U, 0xFFA00000U, 0x7FC00000U,
                                   0x80000000U, 0x00000001U, 0xFF800000U, 0xC479C000U}) {
    const unsigned char bytes[] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    float value;
    read_float32_le(bytes, value);
    std::uint32_t read_bits;
    std::memcpy(&read_bits, &value, sizeof read_bits);
    EXPECT_EQ(read_bits, bits);

    unsigned char written[4] = {};
    write_float32_le(written, value);
    EXPECT_EQ(std::memcmp(written, bytes, sizeof bytes), 0) << std::hex << bits;
  }
}

}  // namespace
}  // namespace unitrate
