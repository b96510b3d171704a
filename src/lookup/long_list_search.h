#pragma once

#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_table.h"

namespace unitrate {

// The first record of `key`, a key with a long list, whose selectors are
// the caller's, trimmed, or nullptr: the selectors are trimmed and hashed
// with the key, and the table's slots under that hash are read, mostly
// one. Kept out of line, off the path of lookups of keys that have no
// long list.
const PackedRecord* find_long_key_record(const RateTable& table, RateKey key, const char* selector1,
                                         const char* selector2, const char* selector3,
                                         const char* selector4) noexcept;

}  // namespace unitrate
