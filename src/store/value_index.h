#pragma once

#include <cstdint>

#include <boost/unordered/unordered_flat_set.hpp>

namespace unitrate {

// The lookup's membership test for the values of one of the store's sets:
// a flag byte for each value below DIRECT_VALUES, where categories and
// subcategories mostly lie, and a flat hash set for all others, so that
// the test stays one or two memory reads however many values there are
// (the ordered set's tree walk grows with them and misses the cache). A
// byte rather than a bit: the test is then one compare of the byte, where
// a bit would first need its word found and then be picked out of it.
struct ValueIndex {
  static constexpr std::uint32_t DIRECT_VALUES = 1024;

  bool direct[DIRECT_VALUES] = {};
  boost::unordered_flat_set<std::int32_t> others;
};

inline bool contains(const ValueIndex& index, std::int32_t value) noexcept {
  const auto v = static_cast<std::uint32_t>(value);
  if (v < ValueIndex::DIRECT_VALUES) return index.direct[v];
  return index.others.contains(value);
}

// Adds `value`; std::bad_alloc leaves the index as it was.
inline void insert(ValueIndex& index, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  if (v < ValueIndex::DIRECT_VALUES) {
    index.direct[v] = true;
  } else {
    index.others.insert(value);
  }
}

}  // namespace unitrate
