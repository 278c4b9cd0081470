/*
 * Checks TableSine, a sine over a turn of 256 steps, and RoundHalfEven, which rounds ties to the
 * even integer.
 */
#include "platform/sine_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace murek::platform {
namespace {

// Index 64 is a quarter turn. Every index reduces modulo 256, including the extremes: INT_MIN
// gives 0, and INT_MAX gives 255, so sin(2π·255/256) ≈ -0.0245412.
TEST(SineTableTest, QuarterTurnsAndTheIndexModulo256) {
  struct Case {
    int index;
    double sine;
  } const cases[] = {
      {0, 0.0},       {64, 1.0},        {128, 0.0},  {192, -1.0},    {256, 0.0},
      {-64, -1.0},    {320, 1.0},       {-192, 1.0}, {INT_MIN, 0.0}, {INT_MAX, -0.0245412},
      {4, 0.0980171}, {-4, -0.0980171},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(TableSine(c.index), c.sine, 1e-6);
  }
  for (int i = -600; i < 600; ++i) {
    EXPECT_EQ(TableSine(i), TableSine(i + 256)) << i;
    // A tolerance of 1e-12 against the library sine requires each table entry to be stored at full
    // double precision.
    EXPECT_NEAR(TableSine(i), std::sin(i * 2 * 3.14159265358979 / 256), 1e-12) << i;
  }
}

TEST(SineTableTest, RoundingTakesHalvesToTheEvenNeighbour) {
  struct Case {
    double value;
    int rounded;
  } const cases[] = {
      {0.5, 0},          {1.5, 2},   {2.5, 2},    {-0.5, 0},   {-1.5, -2},   {-2.5, -2},
      {2.4, 2},          {2.6, 3},   {-2.6, -3},  {47.05, 47}, {0.49999, 0}, {-432.5, -432},
      {1e9, 1000000000}, {-7.0, -7}, {2.5001, 3}, {3.4999, 3}, {3.5, 4},     {-3.5, -4},
  };
  // For example, 47.05 rounds to 47 and the tie -432.5 rounds to the even -432.
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace murek::platform
