#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/rate_record.h"

namespace unitrate::bench {

// The records of a rate file as the library decodes them (texts trimmed,
// status worked out), in file order.
std::vector<RateRecord> read_rate_records(const std::string& path);

struct Query {
  std::int32_t category;
  std::int32_t code;
  std::int32_t subcategory;
  const char* selector[4];
};

// A fixed list of lookups, made once before any timing: 80% hits (a
// quarter of them with blanks around the selectors) and 5% each of misses
// by unknown category, unknown subcategory, unknown key and selectors that
// do not match, shuffled.
class QueryMix {
 public:
  QueryMix(const std::vector<RateRecord>& records, std::size_t count, std::uint64_t seed);
  QueryMix(const QueryMix&) = delete;
  QueryMix& operator=(const QueryMix&) = delete;

  const std::vector<Query>& queries() const noexcept { return queries_; }
  std::size_t size() const noexcept { return queries_.size(); }

 private:
  std::string texts_;
  std::vector<Query> queries_;
};

// A hash of a lookup's result and of the outputs that its result selects,
// to show that two implementations answer the same mix alike.
std::uint64_t fold_result(std::uint64_t hash, int result, const char* text, const char* code,
                          float value1, float value2) noexcept;

// Room for one lookup's outputs.
struct LookupOutputs {
  char text[29];
  char code[6];
  float value1;
  float value2;
};

}  // namespace unitrate::bench
