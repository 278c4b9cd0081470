#include "engine/services/midiUtil.h"

namespace murek {

// MIDI music is not built yet: nothing plays, so there is nothing to pause or stop.
void TMidiStream::Pause() {}
void TMidiStream::Stop() {}

}  // namespace murek
