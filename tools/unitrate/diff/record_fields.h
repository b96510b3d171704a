#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "store/fixed_text.h"
#include "store/rate_record.h"
#include "store/rate_record_fields.h"

namespace unitrate::tool {

// The fields of a RateRecord one by one, as the record table lists them,
// for the comparisons and descriptions of diff: a field added to the
// table is compared and shown without a change here.

// A field's value as diff compares it: the number, or the text's bytes.
inline std::int32_t field_value(std::int32_t value) { return value; }
inline float field_value(float value) { return value; }
template <std::size_t W>
std::string_view field_value(const FixedText<W>& text) {
  return text.view();
}

// Equal values: numbers and texts as such, reals bit for bit (a NaN equals
// the same NaN, 0 and -0 differ), as a host receives them.
inline bool same_value(std::int32_t a, std::int32_t b) { return a == b; }
inline bool same_value(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
inline bool same_value(std::string_view a, std::string_view b) { return a == b; }

// The labels are stored with a record and read by no lookup.
constexpr bool is_label_field(std::string_view name) { return name.starts_with("label"); }

// Calls visit(name, value) for each field of `record`, in table order.
template <typename Visit>
void for_each_record_field(const RateRecord& record, Visit&& visit) {
#define UNITRATE_VISIT_FIELD(name, kind, offset, width, column) \
  visit(std::string_view(#name), field_value(record.name));
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_VISIT_FIELD)
#undef UNITRATE_VISIT_FIELD
}

// Whether every field of the table is equal in `a` and `b` (the status is
// worked out from them), or with `answers_only` every field a lookup's
// answer depends on: all but the labels, the status as well.
inline bool same_fields(const RateRecord& a, const RateRecord& b, bool answers_only = false) {
  bool same = !answers_only || a.status == b.status;
  // Which fields are labels, told at compile time.
#define UNITRATE_LABEL_FLAG(name, kind, offset, width, column) \
  constexpr bool LABEL_##name = is_label_field(#name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_LABEL_FLAG)
#undef UNITRATE_LABEL_FLAG
#define UNITRATE_COMPARE_FIELD(name, kind, offset, width, column) \
  same = same &&                                                  \
         ((answers_only && LABEL_##name) || same_value(field_value(a.name), field_value(b.name)));
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_COMPARE_FIELD)
#undef UNITRATE_COMPARE_FIELD
  return same;
}

}  // namespace unitrate::tool
