// The sound outputs on SDL2_mixer: one audio device for the process, the named sound slots
// mixed on its channels and the media player on its music stream. Without an audio device
// the engine runs silent, and files are still checked the same way.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/sound.h"

namespace murek::platform {

// Opens the audio device (44100 Hz, 16-bit stereo, 32 channels) for its lifetime; one at a
// time per process, made and destroyed on the GUI thread, outliving the outputs that use it.
// When no device opens, one line on standard error says why and everything plays nothing.
// While no channel and no music plays, the device rests: its thread sleeps instead of
// mixing silence. GUI thread only.
class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // True when sound reaches a device.
  bool Audible() const { return audible_; }
  bool Resting() const { return resting_; }

  // Before anything starts playing.
  void Wake();
  // Once something may have stopped: rests if nothing plays a few buffers later, when what
  // the device still holds has played out.
  void RestWhenSilent();
  // The MIDI synthesiser's output counts as playing while a stream plays on it.
  void SetSynthesiserActive(bool active);

 private:
  static void ChannelFinished(int channel);
  void RestIfSilent();

  bool audible_ = false;
  // The device the mixer opened; SDL_mixer does not say which.
  std::uint32_t device_ = 0;
  bool resting_ = false;
  bool synthesiserActive_ = false;
  // Lives on the GUI thread; the audio thread starts it through a queued call.
  QTimer restTimer_;
};

// The slots on the device's channels, each copy scaled by its slot's exact gain. Loading or
// clearing a slot stops its copies; a change of looping counts from the next Play.
class SdlWaveOutput final : public WaveOutput {
 public:
  explicit SdlWaveOutput(SdlAudio& audio);
  ~SdlWaveOutput() override;
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  bool Load(std::string_view name, const std::string& path) override;
  void Clear(std::string_view name) override;
  void SetLooped(std::string_view name, bool looped) override;
  void SetVolume(std::string_view name, int hundredthsOfDecibel) override;
  void Play(std::string_view name) override;
  void Stop(std::string_view name) override;

  // Length of the wave the slot holds in whole milliseconds; 0 for an empty slot.
  int Milliseconds(std::string_view name);
  // How many copies of the slot sound now.
  int Copies(std::string_view name);

 private:
  struct Slot;
  // What each mixer channel last started, so copies can be found and the oldest replaced.
  struct Channel {
    const Slot* slot = nullptr;
    std::uint64_t started = 0;
    bool looped = false;
  };

  Slot& SlotFor(std::string_view name);
  int ChannelForCopy() const;
  void Start(Slot& slot);
  void StopCopies(const Slot& slot);

  SdlAudio& audio_;
  // A slot as each new one starts: holding the click, made once for all of them.
  const std::unique_ptr<Slot> blank_;
  std::map<std::string, std::unique_ptr<Slot>, std::less<>> slots_;
  std::vector<Channel> channels_;
  std::uint64_t plays_ = 0;
};

// Music through SDL2_mixer. OnEnd reports Successful for a play with notify that ran to its
// end, and Superseded for one that a later Play replaced; Stop and Open switch the
// notification off without a report. Without a device, Open accepts any readable file and
// Play plays nothing and reports nothing. One at a time per process (the mixer's end hook
// has no context of its own).
class SdlMediaPlayer final : public MediaPlayer {
 public:
  explicit SdlMediaPlayer(SdlAudio& audio);
  ~SdlMediaPlayer() override;
  SdlMediaPlayer(const SdlMediaPlayer&) = delete;
  SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

  bool Open(const std::string& path) override;
  bool Play(bool notify) override;
  bool Stop() override;

 private:
  struct Music;

  static void MusicFinished();
  void Ended(std::uint64_t play);
  void Post(std::function<void()> call);
  void Close();

  SdlAudio& audio_;
  // Lives on the GUI thread; the audio thread queues the end of a play through it.
  QObject guiThread_;
  std::unique_ptr<Music> music_;
  bool openSilently_ = false;
  // Counts the plays started; the audio thread reads it when the music ends.
  std::atomic<std::uint64_t> play_{0};
  // The play that OnEnd reports on, 0 for none.
  std::uint64_t notifyPlay_ = 0;
};

}  // namespace murek::platform
