#pragma once

#include "store/long_lists.h"
#include "store/packed_record.h"
#include "store/selector_match.h"

namespace unitrate {

// The first record of `list` whose selectors are the caller's, trimmed, or
// nullptr: through the list's selector index, one record read for a hit.
// Kept out of line, off the path of lookups of keys that have no long list.
const PackedRecord* find_in_long_list(const LongLists& lists, const LongList& list,
                                      SelectorQuery& selectors) noexcept;

}  // namespace unitrate
