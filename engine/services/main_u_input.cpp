// Player input of the main window. Only the input states and their flush are built yet: the
// player cannot advance, so waits for the player last until their time runs out.
#include "engine/core/main_u.h"

namespace murek {

bool TMainform::CheckAdvance() { return false; }
bool TMainform::ButtonPressed() { return false; }
void TMainform::StepWindowFade() {}
void TMainform::ShowMessageWindow() {}
void TMainform::PollTransitionSkip() {}
void TMainform::PollTransitionSkipFlag() {}
void TMainform::PollWaitSkip() {}
void TMainform::PollWaitSkipFlag() {}

void TMainform::FlushInput() {
  DXInput.Update();
  for (const auto state : {platform::InputState::Button1, platform::InputState::Button2,
                           platform::InputState::Right}) {
    DXInput.Consume(state);
  }
  DXInput.Update();
}

}  // namespace murek
