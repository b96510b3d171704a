#pragma once

#include <cstdint>

#include "store/fixed_text.h"

namespace unitrate {

// Bits of a record's status: which results the record holds.
inline constexpr std::int32_t HAS_VALUE2 = 1;
inline constexpr std::int32_t HAS_VALUE1 = 2;
inline constexpr std::int32_t HAS_RESULT_CODE = 4;
inline constexpr std::int32_t HAS_RESULT_TEXT = 8;
// The status of a record that marks a deletion.
inline constexpr std::int32_t STATUS_DELETED = -1;

// One rate record in memory: a plain value that owns its texts. Each text
// is trimmed and at most as long as its field in the rate file is wide.
struct RateRecord {
  std::int32_t category = 0;
  std::int32_t code = 0;
  std::int32_t subcategory = 0;
  FixedText<25> label1;
  FixedText<25> label2;
  FixedText<4> selector1;
  FixedText<29> selector2;
  FixedText<6> selector3;
  FixedText<9> selector4;
  FixedText<29> result_text;
  FixedText<6> result_code;
  float value1 = 0.0F;
  float value2 = 0.0F;
  std::int32_t status = 0;
};

}  // namespace unitrate
