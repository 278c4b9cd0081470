#include "platform/desktop/input_device.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/joystick_module.h"
#include "support/doubles.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

class InputDeviceTest : public testing::Test {
 protected:
  InputDeviceTest() {
    window_.resize(64, 64);
    window_.show();
    window_.activateWindow();
    test::WaitFor([this] { return window_.isActiveWindow(); });
  }

  // A key event of the window system, sent to the box on the window.
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool repeat = false, unsigned long time = 0) {
    QKeyEvent event(type, key, modifiers, QString(), repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(box_, &event);
  }

  // The states a press of `key` brings in at the next poll; the key is released after.
  InputStateBits Pressed(int key, Qt::KeyboardModifiers modifiers) {
    Key(QEvent::KeyPress, key, modifiers);
    device_.Update();
    InputStateBits bits = 0;
    for (int s = 0; s < 6; ++s) {
      if (device_.Has(static_cast<InputState>(s))) bits |= BitOf(static_cast<InputState>(s));
    }
    Key(QEvent::KeyRelease, key, modifiers);
    device_.Update();
    return bits;
  }

  struct Application {
    Application() { test::EnsureQtApplication(); }
  } application_;
  QWidget window_;
  QLineEdit* box_ = new QLineEdit(&window_);
  test::ScriptedJoystick joystick_;
  InputDevice device_{window_, joystick_};
};

TEST_F(InputDeviceTest, TheKeyTable) {
  ASSERT_TRUE(window_.isActiveWindow());
  const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
  const struct {
    const char* key;
    int code;
    Qt::KeyboardModifiers modifiers;
    InputStateBits states;
  } cases[] = {
      {"K", Qt::Key_K, Qt::NoModifier, BitOf(InputState::Up)},
      {"shifted K", Qt::Key_K, Qt::ShiftModifier, BitOf(InputState::Up)},
      {"up", Qt::Key_Up, Qt::NoModifier, BitOf(InputState::Up)},
      {"keypad 8", Qt::Key_8, pad, BitOf(InputState::Up)},
      {"keypad up (Num Lock off)", Qt::Key_Up, pad, BitOf(InputState::Up)},
      {"8 of the main keys", Qt::Key_8, Qt::NoModifier, 0},
      {"J", Qt::Key_J, Qt::NoModifier, BitOf(InputState::Down)},
      {"down", Qt::Key_Down, Qt::NoModifier, BitOf(InputState::Down)},
      {"keypad 2", Qt::Key_2, pad, BitOf(InputState::Down)},
      {"H", Qt::Key_H, Qt::NoModifier, BitOf(InputState::Left)},
      {"left", Qt::Key_Left, Qt::NoModifier, BitOf(InputState::Left)},
      {"keypad 4", Qt::Key_4, pad, BitOf(InputState::Left)},
      {"L", Qt::Key_L, Qt::NoModifier, BitOf(InputState::Right)},
      {"right", Qt::Key_Right, Qt::NoModifier, BitOf(InputState::Right)},
      {"keypad 6", Qt::Key_6, pad, BitOf(InputState::Right)},
      {"Z", Qt::Key_Z, Qt::NoModifier, BitOf(InputState::Button1)},
      {"space", Qt::Key_Space, Qt::NoModifier, BitOf(InputState::Button1)},
      {"X", Qt::Key_X, Qt::NoModifier, BitOf(InputState::Button2)},
      {"return", Qt::Key_Return, Qt::NoModifier, BitOf(InputState::Button2)},
      {"keypad enter", Qt::Key_Enter, pad, BitOf(InputState::Button2)},
      {"escape", Qt::Key_Escape, Qt::NoModifier, 0},
      {"A", Qt::Key_A, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Pressed(c.code, c.modifiers), c.states);
  }
}

TEST_F(InputDeviceTest, HeldKeysAndTheJoystickCountOnlyWhileTheWindowIsActive) {
  Key(QEvent::KeyPress, Qt::Key_Z);
  Key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true);
  joystick_.reading.y = -20000;
  device_.Update();
  EXPECT_TRUE(device_.Has(InputState::Button1));
  EXPECT_TRUE(device_.Has(InputState::Up));
  EXPECT_TRUE(device_.JoystickHolds(InputState::Up));
  EXPECT_FALSE(device_.JoystickHolds(InputState::Button1));
  const int reads = joystick_.reads;
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return !window_.isActiveWindow(); }));
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
  EXPECT_FALSE(device_.Has(InputState::Up));
  EXPECT_EQ(joystick_.reads, reads);
  // The release went to the other window: back here, Z no longer counts as held.
  window_.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return window_.isActiveWindow(); }));
  joystick_.reading = {};
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
}

// A key pressed and released between two polls, as a quick tap on a busy machine: the next
// poll still sees its press, the one after its release; while another window is active, a
// tap is nothing.
TEST_F(InputDeviceTest, ATapBetweenTwoPollsCountsOnce) {
  device_.Update();
  Key(QEvent::KeyPress, Qt::Key_Space);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  device_.Update();
  EXPECT_TRUE(device_.Has(InputState::Button1));
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
  Key(QEvent::KeyPress, Qt::Key_Space);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  device_.Update();
  EXPECT_TRUE(device_.Consume(InputState::Button1));
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return !window_.isActiveWindow(); }));
  Key(QEvent::KeyPress, Qt::Key_Space);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
  window_.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return window_.isActiveWindow(); }));
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1));
}

// A held key's repeat comes as a release and a press of one time, which the toolkit does not
// always mark as a repeat: whether or not a poll falls between the two, it is no new press.
// A release and a press of different times are one.
TEST_F(InputDeviceTest, AHeldKeysUnmarkedRepeatIsNoNewPress) {
  const auto at = [this](QEvent::Type type, unsigned long time) {
    Key(type, Qt::Key_Z, Qt::NoModifier, false, time);
  };
  at(QEvent::KeyPress, 100);
  device_.Update();
  ASSERT_TRUE(device_.Consume(InputState::Button1));
  at(QEvent::KeyRelease, 800);
  at(QEvent::KeyPress, 800);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1)) << "a repeat within one poll";
  at(QEvent::KeyRelease, 840);
  device_.Update();
  at(QEvent::KeyPress, 840);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1)) << "a repeat with a poll between";
  at(QEvent::KeyRelease, 900);
  device_.Update();
  at(QEvent::KeyPress, 950);
  device_.Update();
  EXPECT_TRUE(device_.Consume(InputState::Button1)) << "a new press";
  at(QEvent::KeyRelease, 990);
  at(QEvent::KeyPress, 990);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Button1)) << "taken out, the state stays out";
  at(QEvent::KeyRelease, 1000);
  device_.Update();
  at(QEvent::KeyPress, 1050);
  device_.Update();
  EXPECT_TRUE(device_.Has(InputState::Button1));
  at(QEvent::KeyRelease, 1080);
  at(QEvent::KeyPress, 1080);
  device_.Update();
  EXPECT_TRUE(device_.Has(InputState::Button1)) << "not taken out, it stays in";
}

// A key held in the game and let go while a menu is open is up: its release goes to the menu,
// and the state, which a held skip key keeps in the set, leaves it. A press in the menu is the
// menu's.
TEST_F(InputDeviceTest, AKeyLetGoInAMenuIsUpAndOnePressedThereIsTheMenus) {
  Key(QEvent::KeyPress, Qt::Key_Right);
  device_.Update();
  ASSERT_TRUE(device_.Has(InputState::Right));
  QMenu menu(&window_);
  menu.addAction("item");
  menu.popup(window_.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(test::WaitFor([&menu] { return QApplication::activePopupWidget() == &menu; }));
  const auto inMenu = [&menu](QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(&menu, &event);
  };
  inMenu(QEvent::KeyRelease, Qt::Key_Right);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Right)) << "let go in the menu";
  // The window gets it too, as the menu bar gets a menu's arrows.
  for (QWidget* to : {static_cast<QWidget*>(&menu), static_cast<QWidget*>(box_)}) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Left)) << "pressed while the menu is open";
  menu.close();
  inMenu(QEvent::KeyRelease, Qt::Key_Left);
  device_.Update();
  EXPECT_FALSE(device_.Has(InputState::Left));
}

TEST(JoystickModuleTest, LoadsFromTheSoundModuleAtTheFirstRead) {
  JoystickModule joystick(MUREK_SOUND_MODULE);
  EXPECT_FALSE(joystick.Loaded());
  testing::internal::CaptureStderr();
  joystick.Read();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(joystick.Loaded());
}

TEST(JoystickModuleTest, ReadsCentredWithoutItsModule) {
  test::TempDir dir;
  JoystickModule joystick(dir / "missing-sound.so");
  EXPECT_FALSE(joystick.Loaded());
  testing::internal::CaptureStderr();
  const JoystickReading reading = joystick.Read();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(joystick.Loaded());
  EXPECT_NE(said.find("missing-sound.so"), std::string::npos) << said;
  EXPECT_EQ(HeldStatesOf(reading), 0);
  EXPECT_FALSE(reading.button1 || reading.button2);
}

}  // namespace
}  // namespace murek::platform
