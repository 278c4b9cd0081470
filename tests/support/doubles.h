// Test doubles of the platform layer's outside world: a clock that moves when told to,
// message boxes that answer from a script, and sound outputs that record what they are asked.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop/joystick.h"
#include "platform/desktop/message_boxes.h"
#include "platform/desktop/pointer_confinement.h"
#include "platform/desktop/sound.h"

namespace murek::test {

// A clock that moves only when told to; tests use it to step time. Its local time stays as
// set: stepping the milliseconds does not move it.
class ManualClock final : public platform::Clock {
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

// Records every box and beep and answers from a script (Ok, or Yes for a question, when the
// script is empty). `whileShown` runs as the box's event loop would.
class ScriptedMessageBoxes final : public platform::MessageBoxes {
 public:
  struct Box {
    std::string caption;
    std::string text;
    platform::BoxIcon icon;
    platform::BoxButtons buttons;
    bool owned = true;  // over the program's window
  };

  platform::BoxAnswer Show(std::string_view caption, std::string_view text, platform::BoxIcon icon,
                           platform::BoxButtons buttons) override;
  platform::BoxAnswer ShowUnowned(std::string_view caption, std::string_view text,
                                  platform::BoxIcon icon, platform::BoxButtons buttons) override;
  void Beep(platform::BoxIcon icon) override { beeps.push_back(icon); }

  std::vector<Box> shown;
  std::vector<platform::BoxIcon> beeps;
  std::deque<platform::BoxAnswer> answers;
  std::function<void()> whileShown;
};

// Records what the engine asked for, e.g. "load beep /g/system/beep.wav", "volume bgm -400",
// "play bgm". Load fails for the paths in `unreadable`.
class RecordingWaveOutput final : public platform::WaveOutput {
 public:
  bool Load(std::string_view name, const std::string& path) override;
  void Clear(std::string_view name) override;
  void SetLooped(std::string_view name, bool looped) override;
  void SetVolume(std::string_view name, int hundredthsOfDecibel) override;
  void Play(std::string_view name) override;
  void Stop(std::string_view name) override;

  std::vector<std::string> events;
  std::vector<std::string> unreadable;
};

// Records the calls as "open PATH", "play notify", "play", "stop"; each fails when told to.
class RecordingMediaPlayer final : public platform::MediaPlayer {
 public:
  bool Open(const std::string& path) override;
  bool Play(bool notify) override;
  bool Stop() override;

  std::vector<std::string> events;
  bool openFails = false;
  bool playFails = false;
  bool stopFails = false;
};

// A joystick held as the test sets it; counts its reads.
class ScriptedJoystick final : public platform::Joystick {
 public:
  platform::JoystickReading Read() override {
    ++reads;
    return reading;
  }

  platform::JoystickReading reading;
  int reads = 0;
};

// Records "confine x y width height", "release" and "place x y".
class RecordingPointer final : public platform::PointerConfinement {
 public:
  void Confine(const QRect& area) override {
    events.push_back("confine " + std::to_string(area.x()) + " " + std::to_string(area.y()) + " " +
                     std::to_string(area.width()) + " " + std::to_string(area.height()));
  }
  void Release() override { events.push_back("release"); }
  void Place(const QPoint& at) override {
    events.push_back("place " + std::to_string(at.x()) + " " + std::to_string(at.y()));
  }

  std::vector<std::string> events;
};

}  // namespace murek::test
