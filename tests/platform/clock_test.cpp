#include "platform/clock.h"

#include <time.h>

#include <gtest/gtest.h>

#include "support/doubles.h"

namespace murek::platform {
namespace {

TEST(ClockTest, SystemClockAdvancesAtLeastTheSleptTime) {
  SystemClock clock;
  const uint32_t before = clock.Milliseconds();
  const timespec pause{0, 50'000'000};
  ASSERT_EQ(nanosleep(&pause, nullptr), 0);
  const uint32_t elapsed = clock.Milliseconds() - before;  // Wrapping subtraction.
  EXPECT_GE(elapsed, 50u);
  // A clock that went backwards would show as a huge unsigned difference.
  EXPECT_LT(elapsed, 10000u);
}

TEST(ClockTest, ManualClockSetsAndAdvances) {
  test::ManualClock clock(1000);
  EXPECT_EQ(clock.Milliseconds(), 1000u);
  clock.Advance(16);
  EXPECT_EQ(clock.Milliseconds(), 1016u);
  clock.Set(5);
  EXPECT_EQ(clock.Milliseconds(), 5u);
}

TEST(ClockTest, ManualClockWrapsPastTheTop) {
  test::ManualClock clock(0xFFFFFFF0u);
  clock.Advance(0x20);
  EXPECT_EQ(clock.Milliseconds(), 0x10u);
}

}  // namespace
}  // namespace murek::platform
