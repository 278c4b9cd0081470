#include "platform/sine_table.h"

#include <array>
#include <cmath>
#include <numbers>

namespace murek::platform {

double TableSine(int i) {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (int step = 0; step < 256; ++step) {
      values[static_cast<std::size_t>(step)] = std::sin(step * 2 * std::numbers::pi / 256);
    }
    return values;
  }();
  // Two's complement: the low byte is the index modulo 256 for negative numbers too.
  return table[static_cast<unsigned>(i) & 255u];
}

int RoundHalfEven(double value) {
  const double nearest = std::round(value);  // halves away from zero
  if (std::abs(value - std::trunc(value)) == 0.5)
    return static_cast<int>(2 * std::round(value / 2));
  return static_cast<int>(nearest);
}

}  // namespace murek::platform
