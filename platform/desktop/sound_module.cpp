/*
 * Loads the SDL sound library only when sound is first needed. Each call on WaveSide, MediaSide or
 * MidiSide goes through Outputs, so whichever call comes first loads the module. Later calls reuse
 * the same outputs. If the module's entry point cannot be found, the reason goes to standard error
 * and silent outputs take its place for the rest of the run. The media player's end reports are
 * rerouted to MediaSide's OnEnd.
 */
#include "platform/desktop/sound_module.h"

#include <cstdio>

#include "platform/desktop/module_loader.h"
#include "platform/files.h"
#include "platform/midi_devices.h"
#include "platform/paths.h"

namespace murek::platform {
namespace {

// In place of a module that could not be loaded: files are checked as far as can be done
// without their decoders, and nothing sounds.
class SilentOutputs final : public SoundOutputs, WaveOutput, MediaPlayer {
 public:
  // One object serves as both outputs, since it implements both interfaces.
  WaveOutput& Waves() override { return *this; }
  MediaPlayer& Media() override { return *this; }

  // Only reading the whole file is checked; without a decoder, any readable file counts as loaded.
  bool Load(std::string_view, const std::string& path) override {
    return CheckWholeFile(path) == ReadStatus::Ok;
  }
  void Clear(std::string_view) override {}
  void SetLooped(std::string_view, bool) override {}
  void SetVolume(std::string_view, int) override {}
  void Play(std::string_view) override {}
  void Stop(std::string_view) override {}

  bool Open(const std::string& path) override {
    open_ = CheckWholeFile(path) == ReadStatus::Ok;
    return open_;
  }
  // Succeeds exactly when the last Open did, but never reports an end.
  bool Play(bool) override { return open_; }
  bool Stop() override { return true; }

  MidiDevice& Synthesiser(const std::string&) override { return synthesiser_; }

 private:
  bool open_ = false;
  SilentMidiDevice synthesiser_;
};

}  // namespace

std::string SoundModulePath() { return CurrentProgramFolder().native + "murek-sound.so"; }

SoundModule::SoundModule(std::string path) : path_(std::move(path)) {}

// The library stays loaded: SDL keeps threads and handlers of its own until the process ends.
SoundModule::~SoundModule() = default;

SoundOutputs& SoundModule::Outputs() {
  // Once set, outputs_ is returned unchanged, so the module is looked up at most once.
  if (outputs_) return *outputs_;
  using Open = SoundOutputs* (*)();
  std::string reason;
  // On failure, reason holds the text that gets printed below.
  const auto open = reinterpret_cast<Open>(ModuleFunction(path_, "murek_open_sound", reason));
  if (open != nullptr) {
    outputs_.reset(open());
  } else {
    std::fprintf(stderr, "murek: no sound: %s\n", reason.c_str());
    // These silent outputs are kept, so a failed load is not retried.
    outputs_ = std::make_unique<SilentOutputs>();
  }
  // The media player's end reports reach whoever holds this side of it.
  outputs_->Media().OnEnd = [this](MediaEnd end) {
    if (media_.OnEnd) media_.OnEnd(end);
  };
  return *outputs_;
}

bool SoundModule::WaveSide::Load(std::string_view name, const std::string& path) {
  return module_.Outputs().Waves().Load(name, path);
}
void SoundModule::WaveSide::Clear(std::string_view name) { module_.Outputs().Waves().Clear(name); }
void SoundModule::WaveSide::SetLooped(std::string_view name, bool looped) {
  module_.Outputs().Waves().SetLooped(name, looped);
}
void SoundModule::WaveSide::SetVolume(std::string_view name, int hundredthsOfDecibel) {
  module_.Outputs().Waves().SetVolume(name, hundredthsOfDecibel);
}
void SoundModule::WaveSide::Play(std::string_view name) { module_.Outputs().Waves().Play(name); }
void SoundModule::WaveSide::Stop(std::string_view name) { module_.Outputs().Waves().Stop(name); }

bool SoundModule::MediaSide::Open(const std::string& path) {
  return module_.Outputs().Media().Open(path);
}
bool SoundModule::MediaSide::Play(bool notify) { return module_.Outputs().Media().Play(notify); }
bool SoundModule::MediaSide::Stop() { return module_.Outputs().Media().Stop(); }

MidiDevice* SoundModule::MidiSide::Device(int id) {
  // Only device 0, the synthesiser, exists here.
  if (id != 0) return nullptr;
  const std::vector<MidiOutputDevice> devices = MidiOutputDevices();
  // With no output device listed, this returns before Outputs, so the module is not loaded.
  if (devices.empty()) return nullptr;
  // The synthesiser is made on the first call and kept. With the SDL outputs, later calls return
  // that same device whatever soundfont they pass.
  return &module_.Outputs().Synthesiser(devices.front().soundFont);
}

}  // namespace murek::platform
