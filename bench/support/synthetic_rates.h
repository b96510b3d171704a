#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ratefile/rate_file_writer.h"

namespace unitrate::bench {

// The header every generated file carries.
inline constexpr const char* BENCH_TAG = "BEN";
inline constexpr const char* BENCH_UNIT_SYSTEM = "MET";

// How the keys of a generated file are laid out.
enum class KeyPattern {
  mixed,          // about 20 categories, subcategories 0-9, codes over the
                  // whole range with some sequential runs
  one_category,   // every record in category 7, subcategory 0
  round_keys,     // code 0: every key a multiple of 100,000,000
  sequential,     // category 0, subcategory 0, codes 0, 1, 2, ...
  big_key,        // 300,000 records under one key first (each with its own
                  // selectors), then the rest mixed
  thousand_keys,  // keys of 1,000 records each (each with its own selectors)
};

bool parse_key_pattern(const std::string& name, KeyPattern& pattern);

// `count` records from `seed`: 1 to 4 records per key told apart by their
// selectors, texts of varied lengths (some padded with blanks, some with
// NULs, some filling their field), about 2% deletion markers and some
// absent values.
std::vector<RateFileRecord> make_rate_records(std::size_t count, std::uint64_t seed,
                                              KeyPattern pattern = KeyPattern::mixed);

}  // namespace unitrate::bench
