#include "diff/chart_axis.h"

#include <algorithm>
#include <cmath>

namespace unitrate::tool {

namespace {

// The least distance between two ticks, in the axis's units: the width
// of a label such as "+10000.00%" in the page's font.
constexpr double TICK_GAP = 70;

// The magnitudes of the ticks, from 0.01% to 1,000,000%.
constexpr int LOWEST_POWER = -2;
constexpr int HIGHEST_POWER = 6;

constexpr std::size_t ENOUGH_TICKS = 3;

}  // namespace

double scaled_percent(double percent) {
  return std::copysign(std::log10(1.0 + std::fabs(percent)), percent);
}

std::vector<double> axis_ticks(double low, double high, double width) {
  const double span = std::max(scaled_percent(high) - scaled_percent(low), 1e-9);
  const auto x_of = [&](double percent) {
    return (scaled_percent(percent) - scaled_percent(low)) / span * width;
  };
  std::vector<double> ticks;
  const auto offer = [&](double tick) {
    if (tick < low || tick > high) return;
    const double x = x_of(tick);
    for (const double taken : ticks) {
      if (std::fabs(x_of(taken) - x) < TICK_GAP) return;
    }
    ticks.push_back(tick);
  };
  offer(0);
  // Nearest to 0 first, so that a crowded end keeps its rounder ticks.
  for (int power = LOWEST_POWER; power <= HIGHEST_POWER; ++power) {
    const double decade = std::pow(10.0, power);
    offer(decade);
    offer(-decade);
  }
  offer(-50);
  if (ticks.size() < ENOUGH_TICKS) {
    for (int power = LOWEST_POWER; power <= HIGHEST_POWER; ++power) {
      for (const double multiple : {2.0, 5.0}) {
        offer(multiple * std::pow(10.0, power));
        offer(-multiple * std::pow(10.0, power));
      }
    }
  }
  std::sort(ticks.begin(), ticks.end());
  return ticks;
}

}  // namespace unitrate::tool
