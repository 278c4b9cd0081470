#include "platform/desktop/sdl_joystick.h"

#include <cstdio>

namespace murek::platform {

SdlJoystick::SdlJoystick() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Joysticks are read while the window is active, and SDL has no window of ours.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "murek: no joystick: %s\n", SDL_GetError());
    return;
  }
  // Polled: events would only pile up in a queue that nothing reads.
  SDL_JoystickEventState(SDL_IGNORE);
  ready_ = true;
}

SdlJoystick::~SdlJoystick() {
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

JoystickReading SdlJoystick::Read() {
  if (!ready_) return {};
  if (joystick_ == nullptr && readsToLook_-- > 0) return {};
  readsToLook_ = kReadsPerLook - 1;
  SDL_JoystickUpdate();
  if (joystick_ != nullptr && !SDL_JoystickGetAttached(joystick_)) {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  if (joystick_ == nullptr && SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
  if (joystick_ == nullptr) return {};
  return {SDL_JoystickGetAxis(joystick_, 0), SDL_JoystickGetAxis(joystick_, 1),
          SDL_JoystickGetButton(joystick_, 0) != 0, SDL_JoystickGetButton(joystick_, 1) != 0};
}

}  // namespace murek::platform
