#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "commands/check_report.h"
#include "store/rate_key.h"

namespace unitrate::tool {

// One (category, subcategory, code) triple and the first record with it.
struct Triple {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  std::int64_t first_record;
};

// What check gathers over the records, in file order, for the findings
// that need earlier records and for the summary.
struct RecordTally {
  // The first triple of each key, and the others met under a key that
  // triples share (rare, so an ordered set will do): one look-up each a
  // record, however many triples share a key.
  std::unordered_map<RateKey, Triple> first_triple_of_key;
  std::set<std::array<std::int32_t, 3>> other_triples;
  std::unordered_map<std::string, std::int64_t> first_with_selectors;
  std::set<std::int32_t> categories;
  std::set<std::int32_t> subcategories;
  std::map<std::int32_t, std::int64_t> statuses;
};

// Reports what the library's loader and lookup do not look at in record
// `index` (153 bytes at `bytes`): text fields without a NUL, a subcategory
// or code out of range, a key that another triple has, a record that an
// earlier one with the same selectors hides, a deletion marker, a record
// without results. Adds it to `tally`.
void check_record(CheckReport& report, RecordTally& tally, std::int64_t index,
                  const unsigned char* bytes);

}  // namespace unitrate::tool
