// Sound outputs the engine plays through: the named sound effects (the wave list) and the
// media player for music files. Tests swap in recording doubles. Called on the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/midi_stream.h"

namespace murek::platform {

// A volume in hundredths of a decibel (0 full, below 0 quieter) as a linear gain,
// 10^(volume / 2000); -10000 and below is silence, and above 0 counts as 0.
double GainOf(int hundredthsOfDecibel);

// Named sound slots, found by name without regard to ASCII case. A slot that was never
// filled holds a short built-in click.
class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  // Replaces the slot by a new one, not looped and at full volume, holding the wave file at
  // the native `path`. False when the file cannot be read as a wave: the slot stays as it was.
  virtual bool Load(std::string_view name, const std::string& path) = 0;
  // Empties the slot: it plays nothing until it is filled again.
  virtual void Clear(std::string_view name) = 0;
  virtual void SetLooped(std::string_view name, bool looped) = 0;
  virtual void SetVolume(std::string_view name, int hundredthsOfDecibel) = 0;
  // A slot that is not looped starts another copy while earlier ones sound on; a looped
  // slot stops, rewinds and plays looped from the start.
  virtual void Play(std::string_view name) = 0;
  virtual void Stop(std::string_view name) = 0;
};

// How a play that was to be reported ended.
enum class MediaEnd { Successful, Superseded, Aborted, Failed };

// The media player for music files (wave, Ogg Vorbis, MP3, FLAC, MIDI).
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // Opens the file at the native `path`, closing what was open; false when it cannot.
  virtual bool Open(const std::string& path) = 0;
  // Plays the open file from its start; with `notify`, OnEnd reports how this play ends.
  // False when nothing is open or the play cannot start.
  virtual bool Play(bool notify) = 0;
  // Switches the notification off and stops; true also when nothing is open.
  virtual bool Stop() = 0;

  // Runs on the GUI thread, never on the audio thread.
  std::function<void(MediaEnd)> OnEnd;
};

// A MIDI device that plays nothing: where no synthesiser can sound. Its streams still run,
// on a pacer thread of their own.
class SilentMidiDevice final : public MidiDevice {
 public:
  MidiPacer& Pacer() override { return pacer_; }
  void ShortMessage(std::uint32_t) override {}
  void LongMessage(std::span<const std::uint8_t>) override {}
  void Silence() override {}
  void SetActive(bool) override {}

 private:
  ThreadMidiPacer pacer_;
};

// Both outputs on one device, and the MIDI synthesiser that plays into it.
class SoundOutputs {
 public:
  virtual ~SoundOutputs() = default;
  virtual WaveOutput& Waves() = 0;
  virtual MediaPlayer& Media() = 0;
  // The General MIDI synthesiser on the soundfont at the native path `soundFont`, made at
  // the first call and kept; silent when it cannot sound.
  virtual MidiDevice& Synthesiser(const std::string& soundFont) = 0;
};

}  // namespace murek::platform
