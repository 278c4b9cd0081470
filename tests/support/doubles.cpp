#include "support/doubles.h"

#include <algorithm>

namespace murek::test {
namespace {

std::string Named(std::string_view what, std::string_view name) {
  return std::string(what) + " " + std::string(name);
}

}  // namespace

platform::BoxAnswer ScriptedMessageBoxes::ShowUnowned(std::string_view caption,
                                                      std::string_view text, platform::BoxIcon icon,
                                                      platform::BoxButtons buttons) {
  const platform::BoxAnswer answer = Show(caption, text, icon, buttons);
  shown.back().owned = false;
  return answer;
}

platform::BoxAnswer ScriptedMessageBoxes::Show(std::string_view caption, std::string_view text,
                                               platform::BoxIcon icon,
                                               platform::BoxButtons buttons) {
  shown.push_back({std::string(caption), std::string(text), icon, buttons});
  if (whileShown) whileShown();
  if (answers.empty()) {
    return buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : platform::BoxAnswer::Yes;
  }
  const platform::BoxAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool RecordingWaveOutput::Load(std::string_view name, const std::string& path) {
  events.push_back(Named("load", name) + " " + path);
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
  return !openFails;
}

bool RecordingMediaPlayer::Play(bool notify) {
  events.push_back(notify ? "play notify" : "play");
  return !playFails;
}

bool RecordingMediaPlayer::Stop() {
  events.push_back("stop");
  return !stopFails;
}

}  // namespace murek::test
