#include "platform/midi_devices.h"

#include <sys/stat.h>

namespace murek::platform {

std::vector<MidiOutputDevice> MidiOutputDevices(const std::string& soundFontFolder) {
  for (const char* name : {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"}) {
    const std::string path = soundFontFolder + "/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      return {MidiOutputDevice{"FluidSynth", path}};
    }
  }
  return {};
}

}  // namespace murek::platform
