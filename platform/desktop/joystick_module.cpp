/*
 * The first Read opens the joystick through the module and keeps it; later reads go to it, or read
 * centred.
 */
#include "platform/desktop/joystick_module.h"

#include <cstdio>

#include "platform/desktop/module_loader.h"

namespace murek::platform {

JoystickReading JoystickModule::Read() {
  if (!loaded_) {
    // Set before trying, so a failed load is never retried.
    loaded_ = true;
    using Open = Joystick* (*)();
    std::string reason;
    if (const auto open =
            reinterpret_cast<Open>(ModuleFunction(path_, "murek_open_joystick", reason))) {
      joystick_.reset(open());
    } else {
      std::fprintf(stderr, "murek: no joystick: %s\n", reason.c_str());
    }
  }
  return joystick_ ? joystick_->Read() : JoystickReading{};
}

}  // namespace murek::platform
