/*
 * Drives SdlJoystick, and the InputDevice built on it, with an SDL virtual game controller of two
 * axes and two buttons, and checks what each read returns. The fixture plugs, sets and unplugs
 * that controller. SdlJoystick looks for a newly plugged joystick once every kReadsPerLook reads,
 * so a test must read through the next look before a plug shows up; an open joystick is read on
 * each call. Tests skip when a real joystick is present. One test checks axis scaling and
 * thresholds, and another checks that InputDevice ignores the joystick while its window is
 * inactive.
 */
#include "platform/desktop/sdl_joystick.h"

#include <QWidget>

#include <gtest/gtest.h>

#include "platform/desktop/input_device.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

// A virtual joystick of SDL, two axes and two buttons, stands in for a plugged one.
class VirtualJoystickTest : public testing::Test {
 protected:
  void SetUp() override {
    // With nothing plugged in, this first read holds no state. The next look comes on the
    // kReadsPerLook-th read after it.
    EXPECT_EQ(HeldStatesOf(joystick_.Read()), 0);
    // A real joystick would be the first one found, so the readings would not come from the
    // virtual one.
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged in";
  }
  void TearDown() override { Unplug(); }

  void Plug() {
    // Asks for two axes, two buttons and no hats. The return value is the new device's index, or
    // negative on failure.
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    handle_ = SDL_JoystickOpen(index_);
    ASSERT_NE(handle_, nullptr) << SDL_GetError();
  }
  // Resets index_ and handle_, so the TearDown call after a test's own Unplug does nothing.
  void Unplug() {
    if (handle_ != nullptr) SDL_JoystickClose(handle_);
    handle_ = nullptr;
    if (index_ >= 0) {
      EXPECT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
    }
    index_ = -1;
  }
  // Reads through the look that finds a joystick plugged since the last one.
  void ReadThroughNextLook() {
    for (int read = 0; read < SdlJoystick::kReadsPerLook; ++read) joystick_.Read();
  }
  void Set(int axis0, int axis1, bool button0, bool button1) {
    SDL_JoystickSetVirtualAxis(handle_, 0, static_cast<Sint16>(axis0));
    SDL_JoystickSetVirtualAxis(handle_, 1, static_cast<Sint16>(axis1));
    SDL_JoystickSetVirtualButton(handle_, 0, button0 ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickSetVirtualButton(handle_, 1, button1 ? SDL_PRESSED : SDL_RELEASED);
  }

  SdlJoystick joystick_;
  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

TEST_F(VirtualJoystickTest, ReadsTheFirstJoystickFromItsPlugToItsUnplug) {
  Plug();
  Set(20000, -30000, false, true);
  // Looks for a plug are spaced: the reads between them stay centred.
  for (int read = 1; read < SdlJoystick::kReadsPerLook; ++read) {
    ASSERT_EQ(joystick_.Read().x, 0) << "read " << read;
  }
  const JoystickReading reading = joystick_.Read();
  EXPECT_EQ(reading.x, 20000);
  EXPECT_EQ(reading.y, -30000);
  EXPECT_FALSE(reading.button1);
  EXPECT_TRUE(reading.button2);
  // An open joystick is read at every read.
  Set(-100, 200, true, false);
  const JoystickReading next = joystick_.Read();
  EXPECT_EQ(next.x, -100);
  EXPECT_EQ(next.y, 200);
  EXPECT_TRUE(next.button1);
  Unplug();
  // Once the joystick is unplugged, the very next read is centred with nothing held; no look is
  // needed.
  const JoystickReading unplugged = joystick_.Read();
  EXPECT_EQ(HeldStatesOf(unplugged), 0);
  EXPECT_EQ(unplugged.x, 0);
  EXPECT_FALSE(unplugged.button1);
}

// The axes on the old component's scale of -1000..1000: a direction beyond 500, not at it.
TEST_F(VirtualJoystickTest, AxesCountBeyond500AndButtons0And1AreButton1And2) {
  Plug();
  // The fixture's plug shows up at the end of this look, so every case below reads the virtual
  // joystick.
  ReadThroughNextLook();
  const InputStateBits left = BitOf(InputState::Left), right = BitOf(InputState::Right);
  const InputStateBits up = BitOf(InputState::Up), down = BitOf(InputState::Down);
  // The boundary rows bracket 500. 16399 and -16400 scale to ±500 and hold nothing, while 16400
  // and -16401 scale to ±501 and hold a direction. A positive axis 0 is Right and a negative axis
  // 1 is Up.
  const struct {
    int axis0, axis1;
    bool button0, button1;
    int scaled0, scaled1;
    InputStateBits held;
  } cases[] = {
      {0, 0, false, false, 0, 0, 0},
      {-1, -1, false, false, 0, 0, 0},
      {16366, -16367, false, false, 499, -499, 0},
      {16367, -16368, false, false, 500, -500, 0},
      {16399, -16400, false, false, 500, -500, 0},
      {16400, -16401, false, false, 501, -501, right | up},
      {-16367, 16366, false, false, -499, 499, 0},
      {-16368, 16367, false, false, -500, 500, 0},
      {-16400, 16399, false, false, -500, 500, 0},
      {-16401, 16400, false, false, -501, 501, left | down},
      {16400, 0, false, false, 501, 0, right},
      {0, 16400, false, false, 0, 501, down},
      {-16384, 16384, false, false, -500, 500, 0},
      {0, -32768, false, false, 0, -1000, up},
      {32767, 32767, false, false, 1000, 1000, right | down},
      {-32768, 32767, false, false, -1000, 1000, left | down},
      {0, 0, true, false, 0, 0, BitOf(InputState::Button1)},
      {0, 0, false, true, 0, 0, BitOf(InputState::Button2)},
      {0, 0, true, true, 0, 0, BitOf(InputState::Button1) | BitOf(InputState::Button2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis0 << ", " << c.axis1);
    EXPECT_EQ(ScaledAxis(c.axis0), c.scaled0);
    EXPECT_EQ(ScaledAxis(c.axis1), c.scaled1);
    Set(c.axis0, c.axis1, c.button0, c.button1);
    EXPECT_EQ(int{HeldStatesOf(joystick_.Read())}, int{c.held});
  }
}

// The device reads the joystick only while its window is the active one.
TEST_F(VirtualJoystickTest, TheInputDeviceReadsNothingWhileItsWindowIsInactive) {
  test::EnsureQtApplication();
  QWidget window;
  window.show();
  window.activateWindow();
  // InputDevice checks whether its window is active, so the window must really be active before
  // the first Update. WaitFor polls until the window system reports it.
  ASSERT_TRUE(test::WaitFor([&] { return window.isActiveWindow(); }));
  InputDevice device(window, joystick_);
  Plug();
  ReadThroughNextLook();
  Set(32767, 0, true, false);
  device.Update();
  EXPECT_TRUE(device.Has(InputState::Right));
  EXPECT_TRUE(device.JoystickHolds(InputState::Button1));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return !window.isActiveWindow(); }));
  // These values are set while the window is inactive, so the Update that follows must report
  // nothing even though the joystick holds them.
  Set(0, 32767, true, true);
  device.Update();
  // Neither Has nor JoystickHolds may report any of the first six InputState values.
  for (int s = 0; s < 6; ++s) {
    const auto state = static_cast<InputState>(s);
    EXPECT_FALSE(device.Has(state)) << s;
    EXPECT_FALSE(device.JoystickHolds(state)) << s;
  }
  // Back on the window, what is held now comes in as pressed.
  window.activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return window.isActiveWindow(); }));
  // Down and both buttons come from the joystick's current state. Right, held before the window
  // was left, is gone because axis 0 is now centred.
  device.Update();
  EXPECT_TRUE(device.Has(InputState::Down));
  EXPECT_TRUE(device.Has(InputState::Button1));
  EXPECT_TRUE(device.Has(InputState::Button2));
  EXPECT_FALSE(device.Has(InputState::Right));
}

}  // namespace
}  // namespace murek::platform
