#include "platform/desktop/joystick.h"

namespace murek::platform {

InputStateBits HeldStatesOf(const JoystickReading& reading) {
  constexpr int kDeadZone = 16384;  // half of either side's range
  InputStateBits held = 0;
  if (reading.x < -kDeadZone) held |= BitOf(InputState::Left);
  if (reading.x > kDeadZone) held |= BitOf(InputState::Right);
  if (reading.y < -kDeadZone) held |= BitOf(InputState::Up);
  if (reading.y > kDeadZone) held |= BitOf(InputState::Down);
  if (reading.button1) held |= BitOf(InputState::Button1);
  if (reading.button2) held |= BitOf(InputState::Button2);
  return held;
}

}  // namespace murek::platform
