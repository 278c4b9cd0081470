// The SDL sound outputs as a module of their own, which the engine loads when it first
// sounds (see sound_module.h).
#include "platform/desktop/sdl_sound.h"

namespace {

class SdlOutputs final : public murek::platform::SoundOutputs {
 public:
  murek::platform::WaveOutput& Waves() override { return waves_; }
  murek::platform::MediaPlayer& Media() override { return media_; }

 private:
  murek::platform::SdlAudio audio_;
  murek::platform::SdlWaveOutput waves_{audio_};
  murek::platform::SdlMediaPlayer media_{audio_};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) murek::platform::SoundOutputs*
murek_open_sound() {
  return new SdlOutputs;
}
