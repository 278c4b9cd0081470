#include "platform/desktop/input_device.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <array>

#include "platform/desktop/menu_item.h"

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
  if (widget == nullptr) return false;
  // A press counts on the window only, and never while a menu has the keyboard (such a key
  // moves between the menus or picks an item) or a box the player types in. A release counts
  // wherever it goes, so that a key held in the game and let go in a menu is up again.
  if (type == QEvent::KeyPress &&
      (widget->window() != &window_ || MenuHasKeyboard() ||
       std::find(boxes_.begin(), boxes_.end(), QApplication::focusWidget()) != boxes_.end())) {
    return false;
  }
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  if (key->key() == Qt::Key_Control) ctrlDown_ = type == QEvent::KeyPress;
  const int row = RowOfKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
  if (row < 0) return false;
  const auto index = static_cast<std::size_t>(row);
  if (type == QEvent::KeyRelease) {
    keysHeld_.reset(index);
    releasedAt_[index] = key->timestamp();
    return false;
  }
  // Alt+Return switches the display: the player means no button of the game by it.
  if (kKeyTable[index].key == Qt::Key_Return && key->modifiers().testFlag(Qt::AltModifier)) {
    return false;
  }
  // The X server sends a held key's repeat as a release and a press of one time. The toolkit
  // marks the pair as a repeat only when the press is already queued behind the release,
  // which on a busy machine it may not be: a held key must not count as pressed again.
  const bool repeat = releasedAt_[index] != 0 && releasedAt_[index] == key->timestamp();
  keysHeld_.set(index);
  (repeat ? keysRepeated_ : keysWentDown_).set(index);
  return false;
}

void InputDevice::Update() {
  InputStateBits held = 0;
  InputStateBits repeated = 0;  // by a key's repeat alone
  InputStateBits pressed = 0;   // by a key that went down anew
  joystickHeld_ = 0;
  if (window_.isActiveWindow()) {
    // A key pressed and released again since the last poll counts as held at this one, so
    // that a quick tap between two polls is not lost.
    const std::bitset<16> down = keysHeld_ | keysWentDown_;
    for (std::size_t row = 0; row < kKeyTable.size(); ++row) {
      const InputStateBits bit = BitOf(kKeyTable[row].state);
      if (down.test(row)) held |= bit;
      if (keysRepeated_.test(row)) repeated |= bit;
      if (keysWentDown_.test(row)) pressed |= bit;
    }
    joystickHeld_ = HeldStatesOf(joystick_.Read());
  } else {
    // Releases made elsewhere never reach the window.
    keysHeld_.reset();
    releasedAt_.fill(0);
    ctrlDown_ = false;
  }
  keysWentDown_.reset();
  keysRepeated_.reset();
  ctrlHeld_ = ctrlDown_;
  states_.Update(held | joystickHeld_, repeated & ~pressed & ~joystickHeld_);
}

}  // namespace murek::platform
