// The joystick, loaded from the sound module at its first read, so that SDL does not delay
// the window (see sound_module.h).
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/joystick.h"

namespace murek::platform {

// GUI thread only. When the module cannot be loaded, one line on standard error says why and
// the joystick reads centred.
class JoystickModule final : public Joystick {
 public:
  explicit JoystickModule(std::string path) : path_(std::move(path)) {}

  JoystickReading Read() override;
  // Whether the module has been asked for yet.
  bool Loaded() const { return loaded_; }

 private:
  const std::string path_;
  bool loaded_ = false;
  std::unique_ptr<Joystick> joystick_;
};

}  // namespace murek::platform
