// The player's keys and joystick as the input states of the old component: its key table on
// the window's keyboard, joystick 0, and the state set that each poll updates.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <bitset>
#include <vector>

#include "platform/desktop/joystick.h"
#include "platform/input_states.h"

class QWidget;

namespace murek::platform {

// GUI thread only. Keys count while they go to `window` or a widget on it, no menu or box of
// their own has the keyboard and the window is the active one; at other times a poll finds
// nothing held.
class InputDevice final : public QObject {
 public:
  InputDevice(QWidget& window, Joystick& joystick);
  ~InputDevice() override;

  // One poll: the key table and the joystick against the previous poll.
  void Update();
  bool Has(InputState state) const { return states_.Has(state); }
  bool Consume(InputState state) { return states_.Consume(state); }
  void Put(InputState state) { states_.Put(state); }
  // Whether the joystick's own binding of `state` was held at the last poll.
  bool JoystickHolds(InputState state) const { return (joystickHeld_ & BitOf(state)) != 0; }
  // Whether Ctrl was held at the last poll.
  bool CtrlHeld() const { return ctrlHeld_; }
  // Keys typed while `box`, on the window, has the keyboard are the box's, never the game's.
  void LeaveKeysTo(QWidget& box) { boxes_.emplace_back(&box); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  Joystick& joystick_;
  InputStateSet states_;
  std::bitset<16> keysHeld_;      // by the index of the key table's row
  std::bitset<16> keysWentDown_;  // since the last poll, by row
  std::bitset<16> keysRepeated_;  // back down since the last poll as the key's repeat
  // By row, the window system's time of the key's last release; 0 for none, as a
  // synthesized event has no time.
  std::array<unsigned long, 16> releasedAt_{};
  bool ctrlDown_ = false;  // as the key events tell
  bool ctrlHeld_ = false;  // as the last poll saw it
  InputStateBits joystickHeld_ = 0;
  std::vector<QPointer<QWidget>> boxes_;
};

}  // namespace murek::platform
