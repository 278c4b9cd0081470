/*
 * Answers the system clock's questions: a wrapping 32-bit monotonic millisecond count and the
 * current local calendar time.
 */
#include "platform/clock.h"

#include <time.h>

namespace murek::platform {

uint32_t SystemClock::Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  // Only the low 32 bits remain, so the count restarts at 0 every 4294967296 milliseconds.
  return static_cast<uint32_t>(milliseconds);
}

std::tm SystemClock::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace murek::platform
