#include "engine/services/midiUtil.h"

#include "engine/core/main_u.h"

namespace murek {

// MIDI music is not built yet: a file that is there counts as loaded, and nothing plays, so
// there is nothing to pause or stop.
bool TMidiStream::OpenFile(const std::string& Path) {
  if (Mainform->Files().FileExists(Path)) return true;
  Mainform->ErrorText = Path + "\n\rMIDI : ファイルが見つかりません . ";
  return false;
}
void TMidiStream::Play() {}
void TMidiStream::Pause() {}
void TMidiStream::Stop() {}

}  // namespace murek
