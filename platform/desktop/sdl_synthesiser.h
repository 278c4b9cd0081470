// The MIDI output device 0: the FluidSynth synthesiser mixed into the one audio device after
// its channels and music, its streams paced by the samples the device's thread makes.
// Messages come on the audio thread; SetActive and the rest on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/fluid_synthesiser.h"
#include "platform/desktop/sdl_sound.h"

namespace murek::platform {

class SdlSynthesiser final : public MidiDevice {
 public:
  // The synthesiser on the soundfont at the native path `soundFont`, mixed into `audio`'s
  // output; a silent device when there is no audio device or the soundfont does not load.
  static std::unique_ptr<MidiDevice> Open(SdlAudio& audio, const std::string& soundFont);
  ~SdlSynthesiser() override;
  SdlSynthesiser(const SdlSynthesiser&) = delete;
  SdlSynthesiser& operator=(const SdlSynthesiser&) = delete;

  MidiPacer& Pacer() override { return synth_->Pacer(); }
  void ShortMessage(std::uint32_t message) override { synth_->ShortMessage(message); }
  void LongMessage(std::span<const std::uint8_t> message) override { synth_->LongMessage(message); }
  void Silence() override { synth_->Silence(); }
  // Keeps the audio device awake while a stream plays.
  void SetActive(bool active) override { synth_->SetActive(active); }

  // Adds what the synthesiser sounds next to `samples`, interleaved 16-bit frames of
  // `channels` channels, clipping at the ends of the range. The audio thread's.
  void MixInto(std::span<std::int16_t> samples, int channels);

 private:
  SdlSynthesiser(SdlAudio& audio, std::unique_ptr<FluidSynthesiser> synth);

  const std::unique_ptr<FluidSynthesiser> synth_;
  // The audio thread's: one buffer of left and right samples.
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace murek::platform
