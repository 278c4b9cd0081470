// The millisecond count the system paces itself by (Windows' timeGetTime): unsigned 32 bits
// that wrap to 0 after about 49.7 days, so callers compare by subtraction.
#pragma once

#include <cstdint>

namespace murek::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Milliseconds() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits.
class SystemClock final : public Clock {
 public:
  uint32_t Milliseconds() override;
};

}  // namespace murek::platform
