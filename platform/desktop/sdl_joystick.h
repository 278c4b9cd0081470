// Joystick 0 through SDL, read by polling: no SDL event loop runs in the engine.
#pragma once

#include <SDL.h>

#include "platform/desktop/joystick.h"

namespace murek::platform {

// Opens the first joystick when one is attached and lets it go when it is unplugged. While
// none is open, only the first read and then one in kReadsPerLook look for one: each look
// asks the system for new devices, which costs more than the rest of the engine's poll.
// GUI thread only.
class SdlJoystick final : public Joystick {
 public:
  static constexpr int kReadsPerLook = 30;  // half a second of the main loop's polls

  SdlJoystick();
  ~SdlJoystick() override;
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  JoystickReading Read() override;

 private:
  bool ready_ = false;
  int readsToLook_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace murek::platform
