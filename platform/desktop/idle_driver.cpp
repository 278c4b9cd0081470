#include "platform/desktop/idle_driver.h"

#include <algorithm>

namespace murek::platform {

IdleDriver::IdleDriver(std::function<int()> handler) : handler_(std::move(handler)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
}

void IdleDriver::Start() { timer_.start(0); }

void IdleDriver::Fire() {
  const int due = handler_();
  timer_.start(std::clamp(due, 0, kLongestWait));
}

}  // namespace murek::platform
