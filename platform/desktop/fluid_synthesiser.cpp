#include "platform/desktop/fluid_synthesiser.h"

#include <fluidsynth.h>

#include <cstdio>
#include <mutex>
#include <set>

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

struct FluidSynthesiser::Synth {
  ~Synth() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

std::unique_ptr<FluidSynthesiser> FluidSynthesiser::Open(const std::string& soundFont,
                                                         int sampleRate) {
  for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
    fluid_set_log_function(
        level, [](int at, const char* message, void*) { SynthesiserLog(at, message); }, nullptr);
  }
  for (const int level : {FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  auto synth = std::make_unique<Synth>();
  synth->settings = new_fluid_settings();
  if (synth->settings == nullptr) return nullptr;
  fluid_settings_setnum(synth->settings, "synth.sample-rate", sampleRate);
  synth->synth = new_fluid_synth(synth->settings);
  if (synth->synth == nullptr ||
      fluid_synth_sfload(synth->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    std::fprintf(stderr, "murek: no MIDI synthesiser: cannot load %s\n", soundFont.c_str());
    return nullptr;
  }
  return std::unique_ptr<FluidSynthesiser>(new FluidSynthesiser(std::move(synth), sampleRate));
}

// A note starts only at the first frame of the synthesiser's step, so the pacer sends each
// event before the step nearest its time.
FluidSynthesiser::FluidSynthesiser(std::unique_ptr<Synth> synth, int sampleRate)
    : synth_(std::move(synth)),
      pacer_(sampleRate, fluid_synth_get_internal_bufsize(synth_->synth)) {}

FluidSynthesiser::~FluidSynthesiser() = default;

void FluidSynthesiser::ShortMessage(std::uint32_t message) {
  const auto status = static_cast<std::uint8_t>(message);
  // Channel messages only, and only the data bytes their status takes.
  if (status < 0x80 || status >= 0xF0) return;
  const std::uint8_t bytes[] = {status, static_cast<std::uint8_t>((message >> 8) & 0x7F),
                                static_cast<std::uint8_t>((message >> 16) & 0x7F)};
  Read(std::span(bytes).first(1 + MidiWireReader::DataBytesOf(status)));
}

void FluidSynthesiser::LongMessage(std::span<const std::uint8_t> message) { Read(message); }

void FluidSynthesiser::Read(std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(wireLock_);
  wire_.Read(
      bytes, [this](std::uint32_t message) { Play(message); },
      [this](std::span<const std::uint8_t> message) { SysEx(message); });
}

void FluidSynthesiser::Play(std::uint32_t message) {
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

void FluidSynthesiser::SysEx(std::span<const std::uint8_t> message) {
  // The synthesiser takes the bytes between F0 and F7.
  const std::span<const std::uint8_t> body = message.subspan(1, message.size() - 2);
  fluid_synth_sysex(synth_->synth, reinterpret_cast<const char*>(body.data()),
                    static_cast<int>(body.size()), nullptr, nullptr, nullptr, 0);
}

void FluidSynthesiser::Silence() {
  {
    const std::lock_guard lock(wireLock_);
    wire_.Reset();
  }
  fluid_synth_all_sounds_off(synth_->synth, -1);
  for (int channel = 0; channel < kChannels; ++channel) {
    fluid_synth_cc(synth_->synth, channel, kResetAllControllers, 0);
  }
}

void FluidSynthesiser::SetActive(bool active) {
  if (active) SynthesiserLogNewPiece();
  if (OnActive) OnActive(active);
}

void FluidSynthesiser::Render(std::span<float> left, std::span<float> right) {
  pacer_.Render(static_cast<int>(left.size()), [&](int first, int count) {
    fluid_synth_write_float(synth_->synth, count, left.data(), first, 1, right.data(), first, 1);
  });
}

}  // namespace murek::platform
