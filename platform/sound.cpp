/*
 * Builds a PCM wave file in memory, turns hundredths of a decibel into a linear gain, and
 * implements the recording doubles. Each double request appends one text line to `events`, so a
 * test compares the whole sequence. RecordingWaveOutput::Load fails for paths listed in
 * `unreadable`, and RecordingMediaPlayer::Stop fails when `stopFails` is set, while Open and Play
 * return true.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>

#include "platform/little_endian.h"

namespace murek::platform {
namespace {

// Joins the request and the sound name with a space, e.g. "play beep".
std::string Named(std::string_view what, std::string_view name) {
  return std::string(what) + " " + std::string(name);
}

}  // namespace

std::string PcmWaveFile(int rate, int channels, int bits, std::string_view samples,
                        std::optional<std::uint32_t> statedBytes) {
  // `statedBytes` changes only the size fields; all of `samples` is still appended.
  const std::uint32_t dataBytes = statedBytes.value_or(static_cast<std::uint32_t>(samples.size()));
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame, so 22050 Hz makes a byte rate of 88200.
  const auto frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
  std::string wave = "RIFF";
  // The RIFF size counts all bytes after these eight: 36 header bytes plus the data.
  AppendLittleEndian(wave, 36 + dataBytes, 4);
  wave += "WAVEfmt ";
  AppendLittleEndian(wave, 16, 4);
  AppendLittleEndian(wave, 1, 2);  // PCM
  AppendLittleEndian(wave, static_cast<std::uint32_t>(channels), 2);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(rate), 4);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(rate) * frameBytes, 4);
  AppendLittleEndian(wave, frameBytes, 2);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(bits), 2);
  wave += "data";
  AppendLittleEndian(wave, dataBytes, 4);
  return wave += samples;
}

double GainOf(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0.0;
  // Positive values clamp to 0 dB, so the gain never exceeds 1; -2000 gives 10^-1 = 0.1.
  return std::pow(10.0, std::min(hundredthsOfDecibel, 0) / 2000.0);
}

bool RecordingWaveOutput::Load(std::string_view name, const std::string& path) {
  events.push_back(Named("load", name) + " " + path);
  // The load is recorded even when it then reports failure.
  return std::find(unreadable.begin(), unreadable.end(), path) == unreadable.end();
}

void RecordingWaveOutput::Clear(std::string_view name) { events.push_back(Named("clear", name)); }

void RecordingWaveOutput::SetLooped(std::string_view name, bool looped) {
  events.push_back(Named(looped ? "loop" : "unloop", name));
}

void RecordingWaveOutput::SetVolume(std::string_view name, int hundredthsOfDecibel) {
  events.push_back(Named("volume", name) + " " + std::to_string(hundredthsOfDecibel));
}

void RecordingWaveOutput::Play(std::string_view name) { events.push_back(Named("play", name)); }

void RecordingWaveOutput::Stop(std::string_view name) { events.push_back(Named("stop", name)); }

bool RecordingMediaPlayer::Open(const std::string& path) {
  events.push_back("open " + path);
  return true;
}

bool RecordingMediaPlayer::Play(bool notify) {
  events.push_back(notify ? "play notify" : "play");
  return true;
}

bool RecordingMediaPlayer::Stop() {
  events.push_back("stop");
  return !stopFails;
}

}  // namespace murek::platform
