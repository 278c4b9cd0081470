// The SDL sound outputs and joystick as a module of their own, which the engine loads when it
// first sounds or reads the joystick (see sound_module.h and joystick_module.h).
#include "platform/desktop/sdl_joystick.h"
#include "platform/desktop/sdl_sound.h"

namespace {

class SdlOutputs final : public murek::platform::SoundOutputs {
 public:
  murek::platform::WaveOutput& Waves() override { return waves_; }
  murek::platform::MediaPlayer& Media() override { return media_; }
  murek::platform::MidiDevice& Synthesiser(const std::string&) override { return synthesiser_; }

 private:
  murek::platform::SdlAudio audio_;
  murek::platform::SdlWaveOutput waves_{audio_};
  murek::platform::SdlMediaPlayer media_{audio_};
  murek::platform::SilentMidiDevice synthesiser_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) murek::platform::SoundOutputs*
murek_open_sound() {
  return new SdlOutputs;
}

extern "C" __attribute__((visibility("default"))) murek::platform::Joystick* murek_open_joystick() {
  return new murek::platform::SdlJoystick;
}
