// The named sounds of the main window (the wave list) and its music: the system waves, the
// script-loaded effect, the looped "bgm" wave with its fades, and the media player's end
// notification that loops media-player music.
#include <algorithm>
#include <optional>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "platform/files.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

constexpr int kFadeFloor = -4000;
constexpr int kSilence = -10000;

// The system sounds a reset loads, and the file each comes from.
constexpr std::pair<std::string_view, std::string_view> kSystemSounds[] = {
    {"beep", "system\\beep.wav"},     {"ng", "system\\ng.wav"},     {"ok", "system\\ok.wav"},
    {"select", "system\\select.wav"}, {"true", "system\\true.wav"}, {"effect", "system\\true.wav"},
    {"save", "system\\save.wav"},
};

// The slots that scripts may name: "effect" and "bgm" are not among them.
std::optional<std::string_view> SystemSlot(std::string_view name) {
  for (const std::string_view slot : {"beep", "ng", "ok", "select", "true", "save"}) {
    if (KeywordEquals(name, slot)) return slot;
  }
  return std::nullopt;
}

}  // namespace

void TMainform::ReloadSystemSounds() {
  for (const auto& [name, file] : kSystemSounds) {
    const std::string path = ProgramPath(file);
    // A file that is there but no wave counts as missing, and the old sound stays.
    if (!files_.FileExists(path) || !platform_.Waves.Load(name, files_.Resolve(path))) {
      ErrorCode = 1;
      ErrorText = "システムファイルが見つかりません.\n\r" + files_.Shown(path);
    }
  }
}

bool TMainform::SoundError(int code, std::string_view message) {
  ErrorCode = code;
  ErrorText = ShownPlace(ZDR->FileName, ZDR->LineIndex) + std::string(message);
  return false;
}

void TMainform::ReplaceSlot(std::string_view name, const std::string& path) {
  const std::string native = files_.Resolve(path);
  if (platform_.Waves.Load(name, native)) return;
  // The slot was replaced before the wave was read, so it is left empty.
  platform_.Waves.Clear(name);
  throw platform::FileError("Not a wave file: " + native, 0, platform::FileAction::Read, native,
                            "WAVE ファイルとして読み込めません。");
}

bool TMainform::LoadSystemEffect(std::string_view name, std::string_view file) {
  const std::string path = DataDir + std::string(file);
  if (!files_.FileExists(path)) return SoundError(6, "エフェクト 読み込みファイルが存在しません .");
  const auto slot = SystemSlot(name);
  if (!slot) return SoundError(7, "その名前のシステムエフェクトは存在しません.");
  ReplaceSlot(*slot, path);
  return true;
}

bool TMainform::PlaySystemEffect(std::string_view name) {
  const auto slot = SystemSlot(name);
  if (!slot) return SoundError(7, "その名前のシステムエフェクトは存在しません.");
  PlaySound(*slot);
  return true;
}

bool TMainform::LoadEffect(std::string_view file) {
  const std::string path = DataDir + std::string(file);
  if (!files_.FileExists(path)) return SoundError(6, "エフェクト 読み込みファイルが存在しません .");
  ReplaceSlot("effect", path);
  return true;
}

bool TMainform::LoadBgm(std::string_view file) {
  platform_.Waves.Stop("bgm");
  const std::string path = DataDir + std::string(file);
  if (!files_.FileExists(path)) {
    ErrorCode = 4;
    ErrorText = "BGM 読み込みファイルが存在しません .\n\r" + files_.Shown(path);
    return false;
  }
  ReplaceSlot("bgm", path);
  return true;
}

bool TMainform::PlayBgm(int volume) {
  if (volume > 0) return SoundError(5, "ボリュームは0以下を指定してください.");
  // Silence is the floor: a fade from further down could run past the integer range.
  BgmVolume = std::max(volume, kSilence);
  StartBgm();
  BgmFade = 0;
  return true;
}

bool TMainform::FadeInBgm() {
  BgmVolume = kFadeFloor;
  BgmFade = 1;
  StartBgm();
  return true;
}

bool TMainform::FadeOutBgm() {
  BgmFade = 2;
  return true;
}

bool TMainform::StopBgm() {
  BgmFade = 0;
  platform_.Waves.Stop("bgm");
  return true;
}

void TMainform::StartBgm() {
  platform_.Waves.SetLooped("bgm", true);
  platform_.Waves.SetVolume("bgm", BgmVolume);
  platform_.Waves.Play("bgm");
}

void TMainform::StepBgmFade() {
  if (BgmFade == 1) {
    BgmVolume += 14;
    if (BgmVolume > 0) {
      BgmVolume = 0;
      BgmFade = 0;
    }
    platform_.Waves.SetVolume("bgm", BgmVolume);
  } else if (BgmFade == 2) {
    platform_.Waves.SetVolume("bgm", BgmVolume);
    BgmVolume -= 10;
    if (BgmVolume < kFadeFloor) {
      BgmFade = 0;
      platform_.Waves.Stop("bgm");
    }
  }
}

void TMainform::MCINotify(platform::MediaEnd end) {
  // A play that ended well starts again with its notification on: the music loops. Any
  // other outcome leaves the notification off.
  if (end == platform::MediaEnd::Successful) platform_.Media.Play(true);
}

}  // namespace murek
