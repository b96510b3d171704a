#pragma once

#include <cstddef>
#include <cstdint>

#include "store/fixed_text.h"
#include "store/rate_record_fields.h"

namespace unitrate {

// Bits of a record's status: which results the record holds.
inline constexpr std::int32_t HAS_VALUE2 = 1;
inline constexpr std::int32_t HAS_VALUE1 = 2;
inline constexpr std::int32_t HAS_RESULT_CODE = 4;
inline constexpr std::int32_t HAS_RESULT_TEXT = 8;
// The status of a record that marks a deletion.
inline constexpr std::int32_t STATUS_DELETED = -1;

// The type in which RateRecord holds a field of each kind: texts inline,
// at most as long as their field in the rate file is wide.
#define UNITRATE_RECORD_MEMBER_TYPE_int32(width) std::int32_t
#define UNITRATE_RECORD_MEMBER_TYPE_float32(width) float
#define UNITRATE_RECORD_MEMBER_TYPE_text(width) FixedText<width>

// One rate record in memory: a plain value that owns its texts. The fields
// of the record table (store/rate_record_fields.h) in the table's order,
// each trimmed text blank-padded, numbers 0 until filled; then the status.
struct RateRecord {
  // NOLINTBEGIN(bugprone-macro-parentheses): `name` is a member's declarator
#define UNITRATE_RECORD_MEMBER(name, kind, offset, width, column) \
  UNITRATE_RECORD_MEMBER_TYPE_##kind(width) name{};
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_RECORD_MEMBER)
#undef UNITRATE_RECORD_MEMBER
  // NOLINTEND(bugprone-macro-parentheses)
  std::int32_t status = 0;
};

// Calls fn(text) with the text of each text field of `record`, in the
// order of the record table, for readers that treat all texts alike.
// A template on the record's type, so that only the text rows' branches
// are instantiated.
template <typename Record, typename Fn>
void for_each_text_field(const Record& record, Fn&& fn) {
#define UNITRATE_VISIT_TEXT_FIELD(name, kind, offset, width, column) \
  if constexpr (FieldKind::kind == FieldKind::text) fn(record.name.view());
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_VISIT_TEXT_FIELD)
#undef UNITRATE_VISIT_TEXT_FIELD
}

#undef UNITRATE_RECORD_MEMBER_TYPE_int32
#undef UNITRATE_RECORD_MEMBER_TYPE_float32
#undef UNITRATE_RECORD_MEMBER_TYPE_text

}  // namespace unitrate
