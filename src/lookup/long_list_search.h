#pragma once

#include "lookup/selector_match.h"
#include "store/long_lists.h"
#include "store/packed_record.h"

namespace unitrate {

// The first record of `list` whose selectors are the caller's, trimmed, or
// nullptr: through the list's selector index, one record read for a hit.
// Kept out of line, off the path of lookups of keys that have no long list.
// (The caller's selectors come as they were given, so that the caller's
// own SelectorQuery stays in its registers.)
const PackedRecord* find_in_long_list(const LongLists& lists, const LongList& list,
                                      const char* selector1, const char* selector2,
                                      const char* selector3, const char* selector4) noexcept;

}  // namespace unitrate
