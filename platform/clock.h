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

// A clock that moves only when told to; tests use it to step time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t start = 0) : now_(start) {}
  uint32_t Milliseconds() override { return now_; }
  void Set(uint32_t milliseconds) { now_ = milliseconds; }
  // Wraps past 0xFFFFFFFF as the system clock does.
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }

 private:
  uint32_t now_;
};

}  // namespace murek::platform
