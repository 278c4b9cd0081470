#include "platform/desktop/input_device.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>

namespace murek::platform {
namespace {

struct KeyBinding {
  int key;
  bool keypadOnly;  // a digit counts on the numeric keypad only
  InputState state;
};

// The cursor keys also stand for the keypad's digits while Num Lock is off.
constexpr std::array<KeyBinding, 16> kKeyTable{{
    {Qt::Key_K, false, InputState::Up},
    {Qt::Key_Up, false, InputState::Up},
    {Qt::Key_8, true, InputState::Up},
    {Qt::Key_J, false, InputState::Down},
    {Qt::Key_Down, false, InputState::Down},
    {Qt::Key_2, true, InputState::Down},
    {Qt::Key_H, false, InputState::Left},
    {Qt::Key_Left, false, InputState::Left},
    {Qt::Key_4, true, InputState::Left},
    {Qt::Key_L, false, InputState::Right},
    {Qt::Key_Right, false, InputState::Right},
    {Qt::Key_6, true, InputState::Right},
    {Qt::Key_Z, false, InputState::Button1},
    {Qt::Key_Space, false, InputState::Button1},
    {Qt::Key_X, false, InputState::Button2},
    {Qt::Key_Return, false, InputState::Button2},
}};

int RowOfKey(int key, bool keypad) {
  // The keypad's Enter is the same key as Return to the old component.
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  for (std::size_t row = 0; row < kKeyTable.size(); ++row) {
    if (kKeyTable[row].key == key && (keypad || !kKeyTable[row].keypadOnly)) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

}  // namespace

InputDevice::InputDevice(QWidget& window, Joystick& joystick)
    : window_(window), joystick_(joystick) {
  qApp->installEventFilter(this);
}

InputDevice::~InputDevice() { qApp->removeEventFilter(this); }

bool InputDevice::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (widget == nullptr || widget->window() != &window_) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  if (key->key() == Qt::Key_Control) ctrlDown_ = type == QEvent::KeyPress;
  const int row = RowOfKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
  if (row >= 0) {
    const auto index = static_cast<std::size_t>(row);
    keysHeld_.set(index, type == QEvent::KeyPress);
    if (type == QEvent::KeyPress) keysWentDown_.set(index);
  }
  return false;
}

void InputDevice::Update() {
  InputStateBits held = 0;
  joystickHeld_ = 0;
  if (window_.isActiveWindow()) {
    // A key pressed and released again since the last poll counts as held at this one, so
    // that a quick tap between two polls is not lost.
    const std::bitset<16> down = keysHeld_ | keysWentDown_;
    for (std::size_t row = 0; row < kKeyTable.size(); ++row) {
      if (down.test(row)) held |= BitOf(kKeyTable[row].state);
    }
    joystickHeld_ = HeldStatesOf(joystick_.Read());
  } else {
    // Releases made elsewhere never reach the window.
    keysHeld_.reset();
    ctrlDown_ = false;
  }
  keysWentDown_.reset();
  ctrlHeld_ = ctrlDown_;
  states_.Update(held | joystickHeld_);
}

}  // namespace murek::platform
