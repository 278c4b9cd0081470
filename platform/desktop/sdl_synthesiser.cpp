/*
 * Mixes a FluidSynth synthesiser into the SDL mixer's output. Open falls back to a silent device
 * when there is no audio device, when the mixer's samples are not native 16-bit, or when the
 * soundfont does not load. The constructor routes the synthesiser's activity to SdlAudio so the
 * device stays awake, and installs a post-mix hook that passes each mixed buffer to MixInto on the
 * audio thread. The destructor removes the hook.
 */
#include "platform/desktop/sdl_synthesiser.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace murek::platform {

std::unique_ptr<MidiDevice> SdlSynthesiser::Open(SdlAudio& audio, const std::string& soundFont) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  // Mix_QuerySpec returns 0 when the mixer is not open. The format check matters because the hook
  // reads the buffer as int16 samples.
  if (!audio.Audible() || Mix_QuerySpec(&frequency, &format, &channels) == 0 ||
      format != AUDIO_S16SYS) {
    return std::make_unique<SilentMidiDevice>();
  }
  std::unique_ptr<FluidSynthesiser> synth = FluidSynthesiser::Open(soundFont, frequency);
  if (!synth) return std::make_unique<SilentMidiDevice>();
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<MidiDevice>(new SdlSynthesiser(audio, std::move(synth)));
}

SdlSynthesiser::SdlSynthesiser(SdlAudio& audio, std::unique_ptr<FluidSynthesiser> synth)
    : synth_(std::move(synth)) {
  synth_->OnActive = [&audio](bool active) { audio.SetSynthesiserActive(active); };
  // The mixer's lock is held while the hook changes, so no mix runs half with it.
  Mix_SetPostMix(
      [](void* self, Uint8* stream, int length) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        // The channel count is read on every buffer to split the raw bytes into frames.
        Mix_QuerySpec(&frequency, &format, &channels);
        static_cast<SdlSynthesiser*>(self)->MixInto(
            std::span(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(length) / sizeof(std::int16_t)),
            channels);
      },
      this);
}

SdlSynthesiser::~SdlSynthesiser() { Mix_SetPostMix(nullptr, nullptr); }

void SdlSynthesiser::MixInto(std::span<std::int16_t> samples, int channels) {
  if (channels <= 0) return;
  // For example, a 4096-byte stereo buffer is 2048 samples, or 1024 frames.
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  left_.assign(frames, 0.0F);
  right_.assign(frames, 0.0F);
  synth_->Render(left_, right_);
  const auto add = [](std::int16_t& sample, float level) {
    // For example, a sample of 30000 plus a level of 0.2 gives 30000 + 6553 = 36553, which is
    // clamped to 32767.
    const long sum = sample + std::lround(level * 32767.0F);
    sample = static_cast<std::int16_t>(std::clamp(sum, -32768L, 32767L));
  };
  for (std::size_t frame = 0; frame < frames; ++frame) {
    std::int16_t* const at = &samples[frame * static_cast<std::size_t>(channels)];
    if (channels == 1) {
      // A mono device gets the average of both sides.
      add(at[0], (left_[frame] + right_[frame]) / 2.0F);
    } else {
      add(at[0], left_[frame]);
      add(at[1], right_[frame]);
    }
  }
}

}  // namespace murek::platform
