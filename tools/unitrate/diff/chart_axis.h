#pragma once

#include <vector>

namespace unitrate::tool {

// The axis of the review page's box plots. Relative changes run from
// -100% to many thousands, so the axis is logarithmic on both sides of 0:
// a change of `percent` lies at sign(x) log10(1 + |x|).
double scaled_percent(double percent);

// The ticks of an axis from `low` to `high` percent (low <= 0 <= high)
// drawn `width` units wide, in ascending order: 0, then the powers of ten
// (and -50%), and, where those give fewer than three ticks, 2 and 5 times
// the powers of ten, each taken only when its label keeps clear of the
// ticks taken before it.
std::vector<double> axis_ticks(double low, double high, double width);

}  // namespace unitrate::tool
