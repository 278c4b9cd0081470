// Settings files, the font menu and the MIDI device menu of the main window. Not built yet:
// the engine runs with its built-in options.
#include "engine/core/main_u.h"

namespace murek {

void TMainform::LoadScreenSettings() {}
void TMainform::LoadSettings() {}
void TMainform::SaveSettings() {}
void TMainform::BuildMidiMenu() {}
void TMainform::BuildFontMenu() {}
void TMainform::LoadFontBitmap() {}

}  // namespace murek
