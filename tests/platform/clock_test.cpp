#include "platform/clock.h"

#include <time.h>

#include <gtest/gtest.h>

#include <tuple>

#include "support/doubles.h"
#include "support/test_support.h"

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

TEST(ClockTest, SystemClockGivesTheLocalTimeOfItsZone) {
  {
    const test::ScopedEnv zone("TZ", "JST-9");
    tzset();
    SystemClock clock;
    const std::time_t before = std::time(nullptr);
    std::tm local = clock.LocalTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(local.tm_gmtoff, 9 * 3600);
    const std::time_t shown = timegm(&local) - 9 * 3600;
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, after);
  }
  tzset();  // back to the zone the process started with
}

TEST(ClockTest, ManualClockSetsAndAdvances) {
  test::ManualClock clock(1000);
  EXPECT_EQ(clock.Milliseconds(), 1000u);
  std::tm local{};
  local.tm_year = 126;
  local.tm_hour = 23;
  local.tm_sec = 59;
  clock.SetLocalTime(local);
  clock.Advance(16);
  EXPECT_EQ(clock.Milliseconds(), 1016u);
  clock.Set(5);
  EXPECT_EQ(clock.Milliseconds(), 5u);
  const std::tm shown = clock.LocalTime();
  EXPECT_EQ(std::tie(shown.tm_year, shown.tm_hour, shown.tm_sec),
            std::tie(local.tm_year, local.tm_hour, local.tm_sec));
}

TEST(ClockTest, ManualClockWrapsPastTheTop) {
  test::ManualClock clock(0xFFFFFFF0u);
  clock.Advance(0x20);
  EXPECT_EQ(clock.Milliseconds(), 0x10u);
}

}  // namespace
}  // namespace murek::platform
