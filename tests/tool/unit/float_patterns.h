#pragma once

#include <cstdint>
#include <vector>

namespace unitrate::tool::testing {

// The bit patterns of every class a float has: both zeros, subnormals,
// the edges and middle of every binade of both signs, infinities, quiet
// and signalling NaNs with payloads of both signs, and the floats nearest
// the powers of ten from 1e-45 to 1e38 with their neighbours.
std::vector<std::uint32_t> patterns_of_every_class();

}  // namespace unitrate::tool::testing
