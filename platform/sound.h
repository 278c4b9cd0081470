// Sound outputs the engine plays through: the named sound effects (the wave list) and the
// media player for music files. Tests swap in recording doubles. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murek::platform {

// Named sound slots, found by name.
class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  // Replaces the sound of `name` by the wave file at the native `path`; false, keeping the
  // old sound, when the file cannot be loaded.
  virtual bool Load(std::string_view name, const std::string& path) = 0;
  // Plays the sound of `name` without waiting.
  virtual void Play(std::string_view name) = 0;
};

// The media player that plays music files.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // Switches the end notification off and stops; false when stopping failed.
  virtual bool Stop() = 0;
};

// No audio device: sounds load (when their files can be read) and play silently.
class SilentWaveOutput final : public WaveOutput {
 public:
  bool Load(std::string_view name, const std::string& path) override;
  void Play(std::string_view) override {}
};

class SilentMediaPlayer final : public MediaPlayer {
 public:
  bool Stop() override { return true; }
};

// Records what the engine asked for, e.g. "load beep /g/system/beep.wav", "play beep".
class RecordingWaveOutput final : public WaveOutput {
 public:
  bool Load(std::string_view name, const std::string& path) override;
  void Play(std::string_view name) override;

  std::vector<std::string> events;
};

class RecordingMediaPlayer final : public MediaPlayer {
 public:
  bool Stop() override;

  int stops = 0;
  bool stopFails = false;
};

}  // namespace murek::platform
