// The first joystick, as the input states read it: its two axes and its first two buttons.
// The SDL implementation lives in the sound module (see joystick_module.h).
#pragma once

#include <cstdint>

#include "platform/input_states.h"

namespace murek::platform {

struct JoystickReading {
  int x = 0;  // -32768 left to 32767 right; 0 also when there is no joystick
  int y = 0;  // -32768 up to 32767 down
  bool button1 = false;
  bool button2 = false;
};

// An axis on the old component's scale: its whole travel onto -1000..1000, to the nearest.
int ScaledAxis(int raw);

// The states the reading holds. An axis gives its direction beyond 500 on that scale (the
// old component's dead zone of 50 on a range of 1000); 500 itself counts as centred.
InputStateBits HeldStatesOf(const JoystickReading& reading);

class Joystick {
 public:
  virtual ~Joystick() = default;
  // The joystick as it is now; a centred reading when there is none.
  virtual JoystickReading Read() = 0;
};

}  // namespace murek::platform
