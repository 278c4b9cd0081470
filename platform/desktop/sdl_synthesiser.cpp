#include "platform/desktop/sdl_synthesiser.h"

#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace murek::platform {
namespace {

constexpr int kChannels = 16;
constexpr int kResetAllControllers = 121;

struct LogState {
  std::mutex mutex;
  std::set<std::string> said;
};

LogState& Log() {
  static LogState state;
  return state;
}

}  // namespace

void SynthesiserLog(int, const char* message) {
  LogState& log = Log();
  const std::lock_guard lock(log.mutex);
  if (!log.said.insert(message).second) return;
  std::fprintf(stderr, "murek: fluidsynth: %s\n", message);
}

void SynthesiserLogNewPiece() {
  LogState& log = Log();
  const std::lock_guard lock(log.mutex);
  log.said.clear();
}

struct SdlSynthesiser::Synth {
  ~Synth() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

std::unique_ptr<MidiDevice> SdlSynthesiser::Open(SdlAudio& audio, const std::string& soundFont) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!audio.Audible() || Mix_QuerySpec(&frequency, &format, &channels) == 0 ||
      format != AUDIO_S16SYS) {
    return std::make_unique<SilentMidiDevice>();
  }
  for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
    fluid_set_log_function(
        level, [](int at, const char* message, void*) { SynthesiserLog(at, message); }, nullptr);
  }
  for (const int level : {FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  auto synth = std::make_unique<Synth>();
  synth->settings = new_fluid_settings();
  if (synth->settings == nullptr) return std::make_unique<SilentMidiDevice>();
  fluid_settings_setnum(synth->settings, "synth.sample-rate", frequency);
  synth->synth = new_fluid_synth(synth->settings);
  if (synth->synth == nullptr ||
      fluid_synth_sfload(synth->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    std::fprintf(stderr, "murek: no MIDI synthesiser: cannot load %s\n", soundFont.c_str());
    return std::make_unique<SilentMidiDevice>();
  }
  return std::unique_ptr<MidiDevice>(new SdlSynthesiser(audio, std::move(synth)));
}

SdlSynthesiser::SdlSynthesiser(SdlAudio& audio, std::unique_ptr<Synth> synth)
    : audio_(audio), synth_(std::move(synth)) {
  // The mixer's lock is held while the hook changes, so no mix runs half with it.
  Mix_SetPostMix(
      [](void* self, Uint8* stream, int length) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        static_cast<SdlSynthesiser*>(self)->MixInto(
            std::span(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(length) / sizeof(std::int16_t)),
            channels);
      },
      this);
}

SdlSynthesiser::~SdlSynthesiser() { Mix_SetPostMix(nullptr, nullptr); }

void SdlSynthesiser::ShortMessage(std::uint32_t message) {
  fluid_synth_t* const synth = synth_->synth;
  const int channel = message & 0x0F;
  const int first = (message >> 8) & 0x7F;
  const int second = (message >> 16) & 0x7F;
  switch (message & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, first);
      break;
    case 0x90:
      // A note-on of velocity 0 is a note-off.
      if (second == 0) {
        fluid_synth_noteoff(synth, channel, first);
      } else {
        fluid_synth_noteon(synth, channel, first, second);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, first, second);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, first, second);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, first);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, first);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, first | second << 7);
      break;
    default:
      break;
  }
}

void SdlSynthesiser::LongMessage(std::span<const std::uint8_t> message) {
  // Only whole system-exclusive messages; the synthesiser takes them without F0 and F7.
  if (message.size() < 2 || message.front() != 0xF0) return;
  std::span<const std::uint8_t> body = message.subspan(1);
  if (body.back() == 0xF7) body = body.first(body.size() - 1);
  fluid_synth_sysex(synth_->synth, reinterpret_cast<const char*>(body.data()),
                    static_cast<int>(body.size()), nullptr, nullptr, nullptr, 0);
}

void SdlSynthesiser::Silence() {
  fluid_synth_all_sounds_off(synth_->synth, -1);
  for (int channel = 0; channel < kChannels; ++channel) {
    fluid_synth_cc(synth_->synth, channel, kResetAllControllers, 0);
  }
}

void SdlSynthesiser::SetActive(bool active) {
  if (active) SynthesiserLogNewPiece();
  audio_.SetSynthesiserActive(active);
}

void SdlSynthesiser::MixInto(std::span<std::int16_t> samples, int channels) {
  if (channels <= 0) return;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  left_.assign(frames, 0.0F);
  right_.assign(frames, 0.0F);
  fluid_synth_write_float(synth_->synth, static_cast<int>(frames), left_.data(), 0, 1,
                          right_.data(), 0, 1);
  const auto add = [](std::int16_t& sample, float level) {
    const long sum = sample + std::lround(level * 32767.0F);
    sample = static_cast<std::int16_t>(std::clamp(sum, -32768L, 32767L));
  };
  for (std::size_t frame = 0; frame < frames; ++frame) {
    std::int16_t* const at = &samples[frame * static_cast<std::size_t>(channels)];
    if (channels == 1) {
      add(at[0], (left_[frame] + right_[frame]) / 2.0F);
    } else {
      add(at[0], left_[frame]);
      add(at[1], right_[frame]);
    }
  }
}

}  // namespace murek::platform
