#include "platform/sound.h"

#include "platform/files.h"

namespace murek::platform {

bool SilentWaveOutput::Load(std::string_view, const std::string& path) {
  std::string bytes;
  return ReadWholeFile(path, bytes) == ReadStatus::Ok;
}

bool RecordingWaveOutput::Load(std::string_view name, const std::string& path) {
  events.push_back("load " + std::string(name) + " " + path);
  return true;
}

void RecordingWaveOutput::Play(std::string_view name) {
  events.push_back("play " + std::string(name));
}

bool RecordingMediaPlayer::Stop() {
  ++stops;
  return !stopFails;
}

}  // namespace murek::platform
