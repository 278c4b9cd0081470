// The MIDI output device 0: FluidSynth on a General MIDI soundfont, mixed into the one audio
// device after its channels and music. Messages come on the MIDI pacer's thread and the
// samples are made on the audio thread (FluidSynth guards its own state); SetActive and the
// rest on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/sdl_sound.h"
#include "platform/midi_stream.h"

namespace murek::platform {

// FluidSynth's own messages, which it gives through this once the synthesiser opens: each
// goes to stderr at most once a piece, for a piece it cannot keep up with repeats the same
// few without end. A new piece (a stream starting to play) may say them again. Any thread.
void SynthesiserLog(int level, const char* message);
void SynthesiserLogNewPiece();

class SdlSynthesiser final : public MidiDevice {
 public:
  // The synthesiser on the soundfont at the native path `soundFont`, mixed into `audio`'s
  // output; a silent device when there is no audio device or the soundfont does not load.
  static std::unique_ptr<MidiDevice> Open(SdlAudio& audio, const std::string& soundFont);
  ~SdlSynthesiser() override;
  SdlSynthesiser(const SdlSynthesiser&) = delete;
  SdlSynthesiser& operator=(const SdlSynthesiser&) = delete;

  void ShortMessage(std::uint32_t message) override;
  void LongMessage(std::span<const std::uint8_t> message) override;
  void Silence() override;
  void SetActive(bool active) override;

  // Adds what the synthesiser sounds next to `samples`, interleaved 16-bit frames of
  // `channels` channels, clipping at the ends of the range. The audio thread's.
  void MixInto(std::span<std::int16_t> samples, int channels);

 private:
  struct Synth;
  SdlSynthesiser(SdlAudio& audio, std::unique_ptr<Synth> synth);

  SdlAudio& audio_;
  const std::unique_ptr<Synth> synth_;
  // The audio thread's: one buffer of left and right samples.
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace murek::platform
