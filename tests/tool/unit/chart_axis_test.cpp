// The ticks of the review page's box plot axis: enough of them to read
// the axis by, whatever the spread of the changes, none outside it, and
// their labels clear of each other.
#include "diff/chart_axis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace unitrate::tool {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr double WIDTH = 590;  // the page's axis

double x_of(double percent, double low, double high) {
  return (scaled_percent(percent) - scaled_percent(low)) /
         (scaled_percent(high) - scaled_percent(low)) * WIDTH;
}

TEST(ChartAxis, EveryRangeGetsTicksToReadItBy) {
  const struct {
    double low;
    double high;
  } ranges[] = {
      {0, 3.95},       // rises of a few percent only
      {0, 0.3},        // rises below one percent
      {-0.8, 0},       // small falls only
      {-2.71, 900},    // a misplaced decimal point among small changes
      {-100, 0},       // deletions of values
      {-100, 250000},  // everything
      {-1.2, 1.5},     // both sides of 0, small
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r.low) + " .. " + std::to_string(r.high));
    const std::vector<double> ticks = axis_ticks(r.low, r.high, WIDTH);
    EXPECT_GE(ticks.size(), 3U);
    EXPECT_THAT(ticks, Contains(0.0));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i], r.low);
      EXPECT_LE(ticks[i], r.high);
      if (i > 0) {
        EXPECT_GE(x_of(ticks[i], r.low, r.high) - x_of(ticks[i - 1], r.low, r.high), 70.0)
            << ticks[i - 1] << " and " << ticks[i] << " crowd each other";
      }
    }
  }
}

TEST(ChartAxis, RoundTicksComeFirst) {
  EXPECT_THAT(axis_ticks(-2.71, 900, WIDTH), ElementsAre(0.0, 10.0, 100.0));
  EXPECT_THAT(axis_ticks(0, 3.95, WIDTH), ElementsAre(0.0, 0.5, 1.0, 2.0));
  EXPECT_THAT(axis_ticks(-100, 0, WIDTH), ElementsAre(-100.0, -50.0, -10.0, -1.0, 0.0));
  // A range without room for more than 0 has 0 alone.
  EXPECT_THAT(axis_ticks(0, 0, WIDTH), ElementsAre(0.0));
}

}  // namespace
}  // namespace unitrate::tool
