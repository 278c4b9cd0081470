// Joystick 0 through SDL, read by polling: no SDL event loop runs in the engine.
#pragma once

#include <SDL.h>

#include "platform/desktop/joystick.h"

namespace murek::platform {

// Opens the first joystick when one is attached, at any read, and lets it go when it is
// unplugged. GUI thread only.
class SdlJoystick final : public Joystick {
 public:
  SdlJoystick();
  ~SdlJoystick() override;
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  JoystickReading Read() override;

 private:
  bool ready_ = false;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace murek::platform
