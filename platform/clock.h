// The millisecond count the system paces itself by (Windows' timeGetTime): unsigned 32 bits
// that wrap to 0 after about 49.7 days, so callers compare by subtraction. Also the local
// date and time, for the texts that show them.
#pragma once

#include <cstdint>
#include <ctime>

namespace murek::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Milliseconds() = 0;
  virtual std::tm LocalTime() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits; the local time of the real-time
// clock in the system's time zone.
class SystemClock final : public Clock {
 public:
  uint32_t Milliseconds() override;
  std::tm LocalTime() override;
};

}  // namespace murek::platform
