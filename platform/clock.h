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

// A clock that moves only when told to; tests use it to step time. Its local time stays as
// set: stepping the milliseconds does not move it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t start = 0) : now_(start) {}
  uint32_t Milliseconds() override { return now_; }
  void Set(uint32_t milliseconds) { now_ = milliseconds; }
  // Wraps past 0xFFFFFFFF as the system clock does.
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }
  std::tm LocalTime() override { return localTime_; }
  void SetLocalTime(const std::tm& localTime) { localTime_ = localTime; }

 private:
  uint32_t now_;
  std::tm localTime_{};
};

}  // namespace murek::platform
