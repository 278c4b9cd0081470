#include "platform/desktop/sdl_sound.h"
#include "platform/wave_file.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QMetaObject>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "platform/files.h"
#include "platform/midi_devices.h"

namespace murek::platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kMixerChannels = 32;
constexpr int kBufferFrames = 1024;
// Some four buffers: the last sound mixed leaves SDL's buffers before the device rests.
constexpr int kRestDelay = 100;

// SDL_mixer's end-of-music hook takes no argument, so the one player it serves is kept here.
std::atomic<SdlMediaPlayer*> hookOwner{nullptr};
// And the one device its end-of-channel hook serves.
std::atomic<SdlAudio*> channelHookOwner{nullptr};

// The audio thread must never wait for the GUI thread on a volume.
static_assert(std::atomic<double>::is_always_lock_free);

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct WavFree {
  void operator()(Uint8* samples) const { SDL_FreeWAV(samples); }
};
struct MusicFree {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

// A wave ready to play: the samples in the mixer's format when a device plays them.
struct Sound {
  std::vector<Uint8> samples;
  // Points into `samples`; freed first, which stops every copy still sounding.
  std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
  int milliseconds = 0;
};

// The sound of a slot never filled: a short decaying click, as a wave file of 1578 samples,
// 8-bit mono at 22050 Hz.
std::string ClickWave() {
  constexpr int kRate = 22050;
  constexpr int kSamples = 1578;
  std::string samples;
  for (int i = 0; i < kSamples; ++i) {
    const double seconds = static_cast<double>(i) / kRate;
    const double level =
        100.0 * std::exp(-seconds / 0.01) * std::sin(2.0 * std::numbers::pi * 1200.0 * seconds);
    samples.push_back(static_cast<char>(128 + std::lround(level)));
  }
  return PcmWaveFile(kRate, 1, 8, samples);
}

int MillisecondsOf(std::size_t bytes, SDL_AudioFormat format, int channels, int frequency) {
  const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<std::size_t>(channels);
  return static_cast<int>(bytes / frameBytes * 1000 / static_cast<std::size_t>(frequency));
}

// The decoded samples converted to the mixer's format, as a chunk that plays them.
std::unique_ptr<Sound> ForMixer(const SDL_AudioSpec& waveFormat, const Uint8* data, Uint32 length) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  SDL_AudioCVT convert;
  if (SDL_BuildAudioCVT(&convert, waveFormat.format, waveFormat.channels, waveFormat.freq, format,
                        static_cast<Uint8>(channels), frequency) < 0) {
    return nullptr;
  }
  auto sound = std::make_unique<Sound>();
  const Uint32 frameBytes = SDL_AUDIO_BITSIZE(waveFormat.format) / 8 * waveFormat.channels;
  const Uint32 whole = length / frameBytes * frameBytes;
  if (whole == 0) return sound;
  sound->samples.resize(static_cast<std::size_t>(whole) *
                        static_cast<std::size_t>(convert.len_mult));
  std::memcpy(sound->samples.data(), data, whole);
  convert.buf = sound->samples.data();
  convert.len = static_cast<int>(whole);
  convert.len_cvt = static_cast<int>(whole);
  if (convert.needed != 0 && SDL_ConvertAudio(&convert) != 0) return nullptr;
  sound->samples.resize(static_cast<std::size_t>(convert.len_cvt));
  sound->milliseconds = MillisecondsOf(sound->samples.size(), format, channels, frequency);
  sound->chunk.reset(
      Mix_QuickLoad_RAW(sound->samples.data(), static_cast<Uint32>(sound->samples.size())));
  if (!sound->chunk) return nullptr;
  return sound;
}

// Reads the wave file from `source` (closed here) the same way with or without a device, so a
// file is accepted or refused alike; null when it is not a complete wave.
std::unique_ptr<Sound> ReadWave(SDL_RWops* source, bool audible) {
  if (source == nullptr) return nullptr;
  SDL_AudioSpec waveFormat;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(source, 1, &waveFormat, &data, &length) == nullptr) return nullptr;
  const std::unique_ptr<Uint8, WavFree> wave(data);
  if (audible) return ForMixer(waveFormat, data, length);
  auto sound = std::make_unique<Sound>();
  sound->milliseconds =
      MillisecondsOf(length, waveFormat.format, waveFormat.channels, waveFormat.freq);
  return sound;
}

// Runs on the audio thread for every buffer of a channel: the exact gain of the slot it plays,
// instead of the mixer's 129 volume steps. The mixer's samples are always 16-bit.
void SDLCALL ApplyGain(int /*channel*/, void* stream, int length, void* gain) {
  const double factor = static_cast<const std::atomic<double>*>(gain)->load();
  if (factor >= 1.0) return;
  auto* const samples = static_cast<Sint16*>(stream);
  for (int i = 0; i < length / 2; ++i) {
    samples[i] = static_cast<Sint16>(std::lround(samples[i] * factor));
  }
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The MIDI player takes any bytes and fails only when it plays, so the header is checked
// here: a standard MIDI file, or one wrapped in RIFF.
bool HasMidiHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic(4, '\0');
  if (!file.read(magic.data(), 4)) return false;
  return magic == "MThd" || magic == "RIFF";
}

bool Readable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return file && file.peek() != std::ifstream::traits_type::eof();
}

// MIDI files play through the synthesiser the device list offers, on its soundfont.
void SetSoundFont() {
  const std::vector<MidiOutputDevice> devices = MidiOutputDevices();
  if (!devices.empty()) Mix_SetSoundFonts(devices.front().soundFont.c_str());
}

void ReportSilence(const char* reason) { std::fprintf(stderr, "murek: no sound: %s\n", reason); }

// The device SDL_mixer opened: the only one open, after the legacy device 1.
SDL_AudioDeviceID MixerDevice() {
  constexpr SDL_AudioDeviceID kFirstDevice = 2;
  constexpr SDL_AudioDeviceID kDevicesLooked = 16;
  for (SDL_AudioDeviceID device = kFirstDevice; device < kFirstDevice + kDevicesLooked; ++device) {
    if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_STOPPED) return device;
  }
  return 0;
}

}  // namespace

SdlAudio::SdlAudio() {
  // A wave whose samples stop short of its stated size is damaged, not merely shorter.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  // SDL's handlers would turn SIGINT and SIGTERM into a quit event that nothing reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportSilence(SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
    ReportSilence(Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kMixerChannels);
  // A decoder that is missing only makes its files fail to open.
  Mix_Init(MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID);
  SetSoundFont();
  audible_ = true;
  device_ = MixerDevice();
  restTimer_.setSingleShot(true);
  restTimer_.setInterval(kRestDelay);
  QObject::connect(&restTimer_, &QTimer::timeout, [this] { RestIfSilent(); });
  channelHookOwner = this;
  Mix_ChannelFinished(&SdlAudio::ChannelFinished);
  RestIfSilent();
}

SdlAudio::~SdlAudio() {
  if (!audible_) return;
  Mix_ChannelFinished(nullptr);
  channelHookOwner = nullptr;
  // Closing waits for the device's thread, which must not be waiting for this one.
  Wake();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL 2's paused device still runs its thread, mixing silence on every buffer. Held off the
// device's lock instead, the thread sleeps in its next mix until the lock is given back; what
// it mixed before still plays out whole. The lock is recursive, so this thread's own mixer
// calls pass.
void SdlAudio::RestIfSilent() {
  if (resting_ || device_ == 0) return;
  SDL_LockAudioDevice(device_);
  if (synthesiserActive_ || Mix_Playing(-1) != 0 || Mix_PlayingMusic() != 0) {
    SDL_UnlockAudioDevice(device_);
    return;
  }
  resting_ = true;
}

void SdlAudio::RestWhenSilent() {
  if (!resting_ && device_ != 0) restTimer_.start();
}

void SdlAudio::SetSynthesiserActive(bool active) {
  synthesiserActive_ = active;
  if (active) {
    Wake();
  } else {
    RestWhenSilent();
  }
}

void SdlAudio::Wake() {
  if (!resting_) return;
  resting_ = false;
  SDL_UnlockAudioDevice(device_);
}

// Runs on the audio thread (or inside a halt): only hands the end to the GUI thread.
void SdlAudio::ChannelFinished(int /*channel*/) {
  SdlAudio* const audio = channelHookOwner.load();
  if (audio == nullptr) return;
  QMetaObject::invokeMethod(
      &audio->restTimer_, [audio] { audio->RestWhenSilent(); }, Qt::QueuedConnection);
}

struct SdlWaveOutput::Slot {
  // Read by the channel effect on the audio thread; outlives every channel that plays it.
  std::atomic<double> gain{1.0};
  bool looped = false;
  // The slots never filled share the output's click: copies are told apart by their slot,
  // not their chunk, and Load and Clear stop them rather than rely on freeing the chunk.
  std::shared_ptr<const Sound> sound;
};

SdlWaveOutput::SdlWaveOutput(SdlAudio& audio) : audio_(audio), blank_(std::make_unique<Slot>()) {
  if (audio_.Audible()) channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(-1)));
  const std::string click = ClickWave();
  blank_->sound =
      ReadWave(SDL_RWFromConstMem(click.data(), static_cast<int>(click.size())), audio_.Audible());
}

SdlWaveOutput::~SdlWaveOutput() {
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
  }
}

bool SdlWaveOutput::Load(std::string_view name, const std::string& path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes) != ReadStatus::Ok) return false;
  auto sound =
      ReadWave(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), audio_.Audible());
  if (!sound) return false;
  Slot& slot = SlotFor(name);
  StopCopies(slot);
  slot.sound = std::move(sound);
  slot.looped = false;
  slot.gain = 1.0;
  return true;
}

void SdlWaveOutput::Clear(std::string_view name) {
  Slot& slot = SlotFor(name);
  StopCopies(slot);
  slot.sound.reset();
}

void SdlWaveOutput::SetLooped(std::string_view name, bool looped) { SlotFor(name).looped = looped; }

void SdlWaveOutput::SetVolume(std::string_view name, int hundredthsOfDecibel) {
  SlotFor(name).gain = GainOf(hundredthsOfDecibel);
}

void SdlWaveOutput::Play(std::string_view name) {
  Slot& slot = SlotFor(name);
  if (!slot.sound || !slot.sound->chunk) return;
  if (slot.looped) StopCopies(slot);
  Start(slot);
}

void SdlWaveOutput::Stop(std::string_view name) { StopCopies(SlotFor(name)); }

int SdlWaveOutput::Milliseconds(std::string_view name) {
  const Slot& slot = SlotFor(name);
  return slot.sound ? slot.sound->milliseconds : 0;
}

int SdlWaveOutput::Copies(std::string_view name) {
  const Slot& slot = SlotFor(name);
  int copies = 0;
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
    if (channels_[channel].slot == &slot && Mix_Playing(channel) != 0) ++copies;
  }
  return copies;
}

SdlWaveOutput::Slot& SdlWaveOutput::SlotFor(std::string_view name) {
  std::string key = AsciiLower(name);
  if (const auto found = slots_.find(key); found != slots_.end()) return *found->second;
  auto slot = std::make_unique<Slot>();
  slot->sound = blank_->sound;
  return *slots_.emplace(std::move(key), std::move(slot)).first->second;
}

// A free channel; when all are busy, the one holding the oldest copy that does not loop,
// so a burst of effects never cuts the looped music. -1 when every channel loops.
int SdlWaveOutput::ChannelForCopy() const {
  int oldest = -1;
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
    if (Mix_Playing(channel) == 0) return channel;
    const Channel& use = channels_[channel];
    if (!use.looped && (oldest < 0 || use.started < channels_[oldest].started)) oldest = channel;
  }
  return oldest;
}

void SdlWaveOutput::Start(Slot& slot) {
  const int channel = ChannelForCopy();
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  // A chunk freed while playing leaves its channel's effects behind.
  Mix_UnregisterAllEffects(channel);
  // Registered before the play, so not one buffer sounds at the wrong volume.
  if (Mix_RegisterEffect(channel, ApplyGain, nullptr, &slot.gain) == 0) return;
  audio_.Wake();
  if (Mix_PlayChannel(channel, slot.sound->chunk.get(), slot.looped ? -1 : 0) < 0) {
    audio_.RestWhenSilent();
    return;
  }
  channels_[channel] = {&slot, ++plays_, slot.looped};
}

void SdlWaveOutput::StopCopies(const Slot& slot) {
  for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
    if (channels_[channel].slot == &slot) Mix_HaltChannel(channel);
  }
}

struct SdlMediaPlayer::Music {
  std::unique_ptr<Mix_Music, MusicFree> handle;
};

SdlMediaPlayer::SdlMediaPlayer(SdlAudio& audio) : audio_(audio) {
  SdlMediaPlayer* none = nullptr;
  if (!hookOwner.compare_exchange_strong(none, this)) {
    throw std::logic_error("only one media player at a time");
  }
  if (audio_.Audible()) Mix_HookMusicFinished(&SdlMediaPlayer::MusicFinished);
}

SdlMediaPlayer::~SdlMediaPlayer() {
  // Once unhooked under the mixer's lock, the audio thread no longer reaches this player.
  if (audio_.Audible()) Mix_HookMusicFinished(nullptr);
  Close();
  hookOwner = nullptr;
}

bool SdlMediaPlayer::Open(const std::string& path) {
  Close();
  // The mixer opens the file itself and streams it while playing.
  if (CheckWholeFile(path) != ReadStatus::Ok) return false;
  if (!audio_.Audible()) {
    openSilently_ = Readable(path);
    return openSilently_;
  }
  Mix_Music* const music = Mix_LoadMUS(path.c_str());
  if (music == nullptr) return false;
  auto opened = std::make_unique<Music>();
  opened->handle.reset(music);
  if (Mix_GetMusicType(music) == MUS_MID && !HasMidiHeader(path)) return false;
  music_ = std::move(opened);
  return true;
}

bool SdlMediaPlayer::Play(bool notify) {
  if (!music_ && !openSilently_) return false;
  if (notifyPlay_ != 0) {
    notifyPlay_ = 0;
    Post([this] {
      if (OnEnd) OnEnd(MediaEnd::Superseded);
    });
  }
  if (!music_) return true;
  Mix_HaltMusic();
  // Counted after the halt, so the end of the play halted there never passes for this one.
  const std::uint64_t play = ++play_;
  audio_.Wake();
  if (Mix_PlayMusic(music_->handle.get(), 0) != 0) {
    audio_.RestWhenSilent();
    return false;
  }
  if (notify) notifyPlay_ = play;
  return true;
}

bool SdlMediaPlayer::Stop() {
  notifyPlay_ = 0;
  if (music_) Mix_HaltMusic();
  return true;
}

// Runs on the audio thread (or inside Mix_HaltMusic): only hands the end to the GUI thread.
void SdlMediaPlayer::MusicFinished() {
  SdlMediaPlayer* const player = hookOwner.load();
  if (player == nullptr) return;
  const std::uint64_t play = player->play_.load();
  player->Post([player, play] { player->Ended(play); });
}

void SdlMediaPlayer::Ended(std::uint64_t play) {
  audio_.RestWhenSilent();
  if (notifyPlay_ == 0 || play != notifyPlay_) return;
  notifyPlay_ = 0;
  if (OnEnd) OnEnd(MediaEnd::Successful);
}

void SdlMediaPlayer::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(&guiThread_, std::move(call), Qt::QueuedConnection);
}

void SdlMediaPlayer::Close() {
  notifyPlay_ = 0;
  music_.reset();
  openSilently_ = false;
}

}  // namespace murek::platform
