#pragma once

#include <cstdint>

namespace unitrate {

// The key under which records are filed. Read in decimal it is the
// category, one digit of subcategory and eight digits of code; outside
// those ranges distinct triples may share a key, and then share its list.
using RateKey = std::int64_t;

constexpr RateKey make_rate_key(std::int32_t category, std::int32_t subcategory,
                                std::int32_t code) noexcept {
  // |category * 10 + subcategory| < 2.4e10, times 1e8 stays below 2.4e18.
  return (static_cast<RateKey>(category) * 10 + static_cast<RateKey>(subcategory)) * 100'000'000 +
         static_cast<RateKey>(code);
}

}  // namespace unitrate
