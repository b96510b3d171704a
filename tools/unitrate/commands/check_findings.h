#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/check_report.h"
#include "store/rate_key.h"
#include "store/rate_record.h"

namespace unitrate::tool {

// One (category, subcategory, code) triple and the first record with it.
struct Triple {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  std::int64_t first_record;
};

// The first triple filed under each key, in a table of open addressing
// (one allocation per doubling, not one a key).
class FirstTripleOfKey {
 public:
  // The first triple of `key`, which is `triple` when the key is new;
  // and whether it is.
  std::pair<const Triple&, bool> try_add(RateKey key, const Triple& triple);
  // The number of keys.
  std::size_t size() const { return used_; }

 private:
  struct Entry {
    RateKey key = 0;
    Triple triple{0, 0, 0, -1};  // first_record -1: a free entry
  };
  void grow();

  std::vector<Entry> table_ = std::vector<Entry>(1024);
  std::size_t used_ = 0;
};

// The first record of each distinct key and four selectors, which a later
// record with the same hides from every lookup. The key and selectors of
// all records lie side by side in one block of bytes, found through a
// table of open addressing: no allocation a record, which would be most
// of check's time on a file of a million records.
class FirstWithSelectors {
 public:
  // The first record filed with the key and selectors of `record`, which
  // is `index` when none came before it.
  std::int64_t first(RateKey key, const RateRecord& record, std::int64_t index);

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::uint64_t offset = 0;  // into bytes_
    std::uint32_t length = 0;
    std::int64_t first = -1;  // -1: a free entry
  };
  void grow();

  std::string text_;   // the record being looked up
  std::string bytes_;  // every distinct text, side by side
  std::vector<Entry> table_ = std::vector<Entry>(1024);
  std::size_t used_ = 0;
};

// What check gathers over the records, in file order, for the findings
// that need earlier records and for the summary.
struct RecordTally {
  // The first triple of each key, and the others met under a key that
  // triples share (rare, so an ordered set will do): one look-up each a
  // record, however many triples share a key.
  FirstTripleOfKey first_triple_of_key;
  std::set<std::array<std::int32_t, 3>> other_triples;
  FirstWithSelectors first_with_selectors;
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
