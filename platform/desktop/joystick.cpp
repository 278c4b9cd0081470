#include "platform/desktop/joystick.h"

namespace murek::platform {

int ScaledAxis(int raw) {
  // The travel 0..65535 times 2000/65535, rounded: no travel falls half-way, so raw -1 - r
  // scales to minus r's value.
  constexpr long long kTravel = 65535;
  const long long travel = static_cast<long long>(raw) + 32768;
  return static_cast<int>((travel * 4000 + kTravel) / (2 * kTravel)) - 1000;
}

InputStateBits HeldStatesOf(const JoystickReading& reading) {
  constexpr int kDeadZone = 500;
  const int x = ScaledAxis(reading.x);
  const int y = ScaledAxis(reading.y);
  InputStateBits held = 0;
  if (x < -kDeadZone) held |= BitOf(InputState::Left);
  if (x > kDeadZone) held |= BitOf(InputState::Right);
  if (y < -kDeadZone) held |= BitOf(InputState::Up);
  if (y > kDeadZone) held |= BitOf(InputState::Down);
  if (reading.button1) held |= BitOf(InputState::Button1);
  if (reading.button2) held |= BitOf(InputState::Button2);
  return held;
}

}  // namespace murek::platform
