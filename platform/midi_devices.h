// The MIDI output devices the system offers. Device 0 is the FluidSynth synthesiser, present
// when a General MIDI soundfont is installed; there are no others.
#pragma once

#include <string>
#include <vector>

namespace murek::platform {

struct MidiOutputDevice {
  std::string name;       // CP932, at most 31 bytes, as a device caption holds
  std::string soundFont;  // native path of the soundfont the synthesiser loads
};

inline constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2";

// The devices, device 0 first. The synthesiser takes the first of default-GM.sf2,
// TimGM6mb.sf2 and FluidR3_GM.sf2 that is a file in `soundFontFolder`.
std::vector<MidiOutputDevice> MidiOutputDevices(
    const std::string& soundFontFolder = kSoundFontFolder);

}  // namespace murek::platform
