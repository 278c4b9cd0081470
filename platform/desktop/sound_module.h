// The sound outputs, loaded from their module when something first asks for them. SDL, its
// codecs and the synthesizer are some forty libraries: linked into the program, they would
// be loaded before its window could show.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/sound.h"

namespace murek::platform {

// The module beside the running program.
std::string SoundModulePath();

// GUI thread only, as the outputs are. When the module cannot be loaded, one line on
// standard error says why and nothing sounds; a wave or music file is then taken when it is
// a regular file that can be read.
class SoundModule {
 public:
  explicit SoundModule(std::string path);
  ~SoundModule();
  SoundModule(const SoundModule&) = delete;
  SoundModule& operator=(const SoundModule&) = delete;

  WaveOutput& Waves() { return waves_; }
  MediaPlayer& Media() { return media_; }
  // Device 0 is the synthesiser, there when a soundfont is (MidiOutputDevices); the module
  // is loaded when a stream first opens on it.
  MidiPort& Midi() { return midi_; }
  // Whether the module has been asked for yet.
  bool Loaded() const { return outputs_ != nullptr; }

 private:
  class WaveSide final : public WaveOutput {
   public:
    explicit WaveSide(SoundModule& module) : module_(module) {}
    bool Load(std::string_view name, const std::string& path) override;
    void Clear(std::string_view name) override;
    void SetLooped(std::string_view name, bool looped) override;
    void SetVolume(std::string_view name, int hundredthsOfDecibel) override;
    void Play(std::string_view name) override;
    void Stop(std::string_view name) override;

   private:
    SoundModule& module_;
  };
  class MediaSide final : public MediaPlayer {
   public:
    explicit MediaSide(SoundModule& module) : module_(module) {}
    bool Open(const std::string& path) override;
    bool Play(bool notify) override;
    bool Stop() override;

   private:
    SoundModule& module_;
  };

  class MidiSide final : public MidiPort {
   public:
    explicit MidiSide(SoundModule& module) : module_(module) {}
    MidiDevice* Device(int id) override;

   private:
    SoundModule& module_;
  };

  SoundOutputs& Outputs();

  const std::string path_;
  std::unique_ptr<SoundOutputs> outputs_;
  WaveSide waves_{*this};
  MediaSide media_{*this};
  // After the outputs: its streams are gone before the synthesiser goes.
  MidiSide midi_{*this};
};

}  // namespace murek::platform
