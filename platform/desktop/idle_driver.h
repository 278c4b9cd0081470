// Drives the application's idle handler (the engine's main loop). Instead of spinning as
// Windows' idle loop does, a precise single-shot timer is armed for the moment the handler
// is next due, at most one tick (17 ms) ahead, so a waiting engine wakes only for the ticks
// that are due. Qt fires timers in every event loop of the thread, modal dialogs and message
// boxes included, as Windows calls the idle handler there. The timer is re-armed only after
// the handler returns, so a box shown inside the handler cannot start a nested call. GUI
// thread only.
#pragma once

#include <QTimer>

#include <functional>

namespace murek::platform {

class IdleDriver {
 public:
  static constexpr int kLongestWait = 17;

  // `handler` makes one idle call and returns the milliseconds until it is due again.
  explicit IdleDriver(std::function<int()> handler);

  void Start();
  void Stop() { timer_.stop(); }
  bool Active() const { return timer_.isActive(); }
  // Milliseconds the driver waits before its next call.
  int NextWait() const { return timer_.interval(); }

 private:
  void Fire();

  QTimer timer_;
  std::function<int()> handler_;
};

}  // namespace murek::platform
