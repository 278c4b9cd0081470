// The SDL sound outputs, the MIDI synthesiser and joystick as a module of their own, which the
// engine loads when it first sounds or reads the joystick (see sound_module.h and
// joystick_module.h).
#include "platform/desktop/sdl_joystick.h"
#include "platform/desktop/sdl_sound.h"
#include "platform/desktop/sdl_synthesiser.h"

namespace {

class SdlOutputs final : public murek::platform::SoundOutputs {
 public:
  murek::platform::WaveOutput& Waves() override { return waves_; }
  murek::platform::MediaPlayer& Media() override { return media_; }
  murek::platform::MidiDevice& Synthesiser(const std::string& soundFont) override {
    if (!synthesiser_) synthesiser_ = murek::platform::SdlSynthesiser::Open(audio_, soundFont);
    return *synthesiser_;
  }

 private:
  murek::platform::SdlAudio audio_;
  murek::platform::SdlWaveOutput waves_{audio_};
  murek::platform::SdlMediaPlayer media_{audio_};
  // Made when a MIDI stream first opens; gone before the device closes.
  std::unique_ptr<murek::platform::MidiDevice> synthesiser_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) murek::platform::SoundOutputs*
murek_open_sound() {
  return new SdlOutputs;
}

extern "C" __attribute__((visibility("default"))) murek::platform::Joystick* murek_open_joystick() {
  return new murek::platform::SdlJoystick;
}
