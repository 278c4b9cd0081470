#include "platform/desktop/sdl_joystick.h"

#include <gtest/gtest.h>

namespace murek::platform {
namespace {

// A virtual joystick of SDL stands in for a plugged one, opened at the next read and let go
// when unplugged.
TEST(SdlJoystickTest, ReadsTheFirstJoystickFromItsPlugToItsUnplug) {
  SdlJoystick joystick;
  EXPECT_EQ(HeldStatesOf(joystick.Read()), 0);
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged in";
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* handle = SDL_JoystickOpen(index);
  ASSERT_NE(handle, nullptr) << SDL_GetError();
  SDL_JoystickSetVirtualAxis(handle, 0, 20000);
  SDL_JoystickSetVirtualAxis(handle, 1, -30000);
  SDL_JoystickSetVirtualButton(handle, 1, SDL_PRESSED);
  const JoystickReading reading = joystick.Read();
  EXPECT_EQ(reading.x, 20000);
  EXPECT_EQ(reading.y, -30000);
  EXPECT_FALSE(reading.button1);
  EXPECT_TRUE(reading.button2);
  SDL_JoystickClose(handle);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  const JoystickReading unplugged = joystick.Read();
  EXPECT_EQ(HeldStatesOf(unplugged), 0);
  EXPECT_EQ(unplugged.x, 0);
}

}  // namespace
}  // namespace murek::platform
