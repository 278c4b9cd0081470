// One poll of the player's keys and joystick as the engine makes it each tick: the key table
// and SDL's joystick through the sound module, on the active window.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <QWidget>

#include "platform/desktop/input_device.h"
#include "platform/desktop/joystick_module.h"
#include "platform/desktop/sdl_joystick.h"
#include "support/test_support.h"

namespace murek {
namespace {

// Argument 1: with a virtual joystick of SDL attached, its stick held right and button 0
// down; 0: with no joystick.
void BM_InputPoll(benchmark::State& state) {
  test::EnsureQtApplication();
  QWidget window;
  window.resize(64, 64);
  window.show();
  window.activateWindow();
  if (!test::WaitFor([&] { return window.isActiveWindow(); })) {
    state.SkipWithError("the window never became active");
    return;
  }
  platform::JoystickModule joystick(MUREK_SOUND_MODULE);
  platform::InputDevice device(window, joystick);
  // The first poll loads the module, which starts SDL's joysticks.
  device.Update();
  if (SDL_NumJoysticks() > 0) {
    state.SkipWithError("a joystick is plugged in");
    return;
  }
  int index = -1;
  SDL_Joystick* handle = nullptr;
  if (state.range(0) != 0) {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    handle = SDL_JoystickOpen(index);
    if (handle == nullptr) {
      state.SkipWithError(SDL_GetError());
    } else {
      SDL_JoystickSetVirtualAxis(handle, 0, 30000);
      SDL_JoystickSetVirtualButton(handle, 0, SDL_PRESSED);
      // Found at the joystick's next look for a plug.
      for (int read = 0; read < platform::SdlJoystick::kReadsPerLook; ++read) device.Update();
      if (!device.JoystickHolds(platform::InputState::Right)) {
        state.SkipWithError("the poll does not see the virtual joystick");
      }
    }
  }
  for (auto _ : state) device.Update();
  if (handle != nullptr) SDL_JoystickClose(handle);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
}
BENCHMARK(BM_InputPoll)->ArgName("joystick")->Arg(0)->Arg(1);

}  // namespace
}  // namespace murek
