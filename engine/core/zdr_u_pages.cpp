// The PELOR commands that place pictures on the back page, copy and turn pages, start the
// screen transitions and drive the media-player and MIDI music.
#include <cstdint>
#include <optional>

#include "engine/core/enzan_u.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/services/midiUtil.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "scriptfile/script_file.h"

namespace murek {
namespace {

constexpr std::string_view kBadArgument = "引数演算エラー";
constexpr std::string_view kMciNotLoaded = "PELOR : MCIファイルが読み込まれていません . ";

// Command numbers the commands tell apart.
constexpr int kPngLoad = 27;
constexpr int kJpegLoad = 28;
constexpr int kBmpLoad = 29;
constexpr int kFrontCopy = 31;
constexpr int kTurnGunya = 41;

// How a transition command reads its argument.
enum class Timing {
  kAlpha,     // step wait = argument, 16 steps
  kSpeed,     // the speed rule
  kBlind,     // step wait = argument; the effect counts its own steps
  kFlipBook,  // step wait 16, steps = argument (1 to 25)
};

// A run of neighbouring transition commands and the effects of its first command, standard
// and simple; the effect goes up with the command number.
struct TransitionRun {
  int firstCommand, lastCommand;
  Timing timing;
  int standardEffect, simpleEffect;
};

constexpr TransitionRun kTransitionRuns[] = {
    {34, 34, Timing::kAlpha, TJFM::kEffectCrossFade, TJFM::kEffectDissolve},
    {37, 40, Timing::kSpeed, TJFM::kEffectSlideFromTop, TJFM::kEffectSlideFromTop},
    {41, 41, Timing::kSpeed, TJFM::kEffectQuartersFromCorners, TJFM::kEffectDissolve},
    {45, 52, Timing::kSpeed, TJFM::kEffectPushFromTop, TJFM::kEffectPushFromTop},
    {54, 55, Timing::kSpeed, TJFM::kEffectWipeCenterToEdges, TJFM::kEffectWipeCenterToEdges},
    {58, 61, Timing::kBlind, TJFM::kEffectSoftBlindFromTop, TJFM::kEffectDissolveBlindFromTop},
    {62, 64, Timing::kSpeed, TJFM::kEffectShakeVertical, TJFM::kEffectShakeVertical},
    {66, 66, Timing::kFlipBook, TJFM::kEffectFlipBook, TJFM::kEffectFlipBook},
};

const TransitionRun& RunOf(int command) {
  for (const TransitionRun& run : kTransitionRuns) {
    if (command >= run.firstCommand && command <= run.lastCommand) return run;
  }
  return kTransitionRuns[0];  // the command table holds no other number here
}

int ArgumentOr(const std::string& token, int fallback) {
  return platform::ParseInteger(token).value_or(fallback);
}

// Where the file name of `path` begins: after its last separator, a 0x5C that ends a
// double-byte character being part of a name.
std::size_t FileNameStart(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += platform::CharLengthAt(path, pos)) {
    if (path[pos] == '\\' || path[pos] == '/' || path[pos] == ':') start = pos + 1;
  }
  return start;
}

}  // namespace

void TZDR::ShortError(int code, std::string_view message) {
  Mainform->Errors().Set(code, Mainform->ShownPlace(FileName, LineIndex) + std::string(message));
}

void TZDR::LoadPicture() {
  TMainform& form = *Mainform;
  std::int32_t x = 0, y = 0;
  if (ENZAN->Evaluate(1, Tokens[2], x) == -1 || ENZAN->Evaluate(1, Tokens[3], y) == -1) {
    return ShortError(1, kBadArgument);
  }
  std::string name = Tokens[1];
  const bool fromFlags = name.starts_with("$");
  if (fromFlags && ENZAN->EvalText(1, Tokens[1], name) == -1) return ShortError(1, kBadArgument);
  const FileExtensions& extensions = command_ == kJpegLoad  ? kJpegExtensions
                                     : command_ == kBmpLoad ? kBmpExtensions
                                                            : kPngExtensions;
  name = LookUpFile(name, form.DataDir, extensions,
                    [&form](const std::string& path) { return form.GameFileExists(path); });
  const std::string path = form.DataDir + name;
  const int kind = command_ - kPngLoad + 1;  // 1 PNG, 2 JPEG, 3 BMP; masked PNG below
  // A name that game.ini may hold stays in the program folder.
  if (fromFlags && !form.Files().ResolveInProgramFolder(path)) {
    JFM->ReportMissingPicture(path);
  } else if (kind >= 1 && kind <= 3) {
    JFM->PlacePicture(path, x, y, ArgumentOr(Tokens[4], -1), kind);
  } else {
    JFM->PlacePicture(path, x, y, 1, 4);
  }
  ++LineIndex;
}

void TZDR::CopyFrontToBack() {
  JFM->CopyFrontToBack();
  ++LineIndex;
}

void TZDR::TranslucentCopy() {
  const auto read = [this](std::size_t token) { return ArgumentOr(Tokens[token], 0); };
  const int sx = read(3), sy = read(4);
  const WideRect source{sx, sy, 0LL + sx + read(5), 0LL + sy + read(6)};
  if (command_ == kFrontCopy) {
    JFM->TranslucentFrontCopy(read(1), read(2), source, read(7));
  } else {
    JFM->TranslucentScreenCopy(read(1), read(2), source, read(7));
  }
  ++LineIndex;
}

void TZDR::TurnPage() {
  JFM->Turn();
  Mainform->YieldNow = 1;
  ++LineIndex;
}

void TZDR::StockToCopy() {
  JFM->StockBack();
  ++LineIndex;
}

void TZDR::StockFromCopy() {
  JFM->RestoreStock();
  ++LineIndex;
}

void TZDR::StartTransition() {
  TMainform& form = *Mainform;
  TJFM& jfm = *JFM;
  const TransitionRun& run = RunOf(command_);
  const int argument = ArgumentOr(Tokens[1], 0);
  jfm.StepWait = argument;
  jfm.WaitCount = 0;
  switch (run.timing) {
    case Timing::kAlpha:
      jfm.StepCount = 16;
      break;
    case Timing::kSpeed:
      // 1 to 64 (and any negative number) are steps without waiting; above, a wait.
      if (argument == 0 || argument > 64) {
        jfm.StepCount = 16;
        jfm.AngleStep = 4;
      } else {
        jfm.StepCount = argument;
        jfm.AngleStep = 64 / argument;
        jfm.StepWait = 0;
      }
      break;
    case Timing::kBlind:
      break;
    case Timing::kFlipBook:
      jfm.StepWait = 16;
      jfm.StepCount = argument;
      if (argument > 25 || argument < 1) {
        return ShortError(1, "指定は 1 - 25 までの間にしてください.");
      }
      break;
  }
  const bool simple =
      command_ == kTurnGunya ? form.mn_DrawDot.Checked() : !form.mn_DrawNomal.Checked();
  form.Phase = TMainform::kPhaseTransition;
  jfm.Effect = (simple ? run.simpleEffect : run.standardEffect) + command_ - run.firstCommand;
  jfm.Step = 0;
  if (command_ == kTurnGunya && simple) {
    jfm.WaitCount = 0;
    jfm.StepCount = 16;
  }
  jfm.TransitionStep();
  ++LineIndex;
}

void TZDR::BgmMciLoad() { LoadMci(Mainform->DataDir + Tokens[1]); }

void TZDR::BgmMciLoadX() {
  TMainform& form = *Mainform;
  const int flag = ArgumentOr(Tokens[2], -1);
  if (!TMainform::IsMessageFlagIndex(flag)) {
    return TokenError(1, "メッセージフラグの番号が範囲を超えています( PELOR ) .");
  }
  const std::string path = form.DataDir + Tokens[1];
  const std::size_t name = FileNameStart(path);
  const bool xg = form.MessageFlags[static_cast<std::size_t>(flag)] == 1;
  LoadMci(path.substr(0, name) + (xg ? "XG" : "GS") + path.substr(name));
}

void TZDR::LoadMci(const std::string& path) {
  TMainform& form = *Mainform;
  platform::MediaPlayer& media = form.Platform().Media;
  // A failed open leaves the player holding nothing, so nothing counts as loaded.
  if ((form.MciLoaded == 1 && !media.Stop()) || !media.Open(form.Files().Resolve(path))) {
    form.MciLoaded = 0;
    return ShortError(307, "PELOR : MCIファイルの読み込みに失敗しました . ");
  }
  form.MciLoaded = 1;
  ++LineIndex;
}

void TZDR::BgmMciPlay() {
  platform::MediaPlayer& media = Mainform->Platform().Media;
  if (Mainform->MciLoaded == 0) return ShortError(308, kMciNotLoaded);
  // Stopping switches the end notification off; the play switches it on again.
  if (!media.Stop() || !media.Play(true)) {
    return ShortError(309, "PELOR : MCIファイルの再生に失敗しました . ");
  }
  ++LineIndex;
}

void TZDR::BgmMciStop() {
  if (Mainform->MciLoaded == 0) return ShortError(308, kMciNotLoaded);
  if (!Mainform->Platform().Media.Stop()) {
    return ShortError(310, "PELOR : MCIファイルの停止に失敗しました . ");
  }
  ++LineIndex;
}

void TZDR::BgmMidiLoad() {
  TMainform& form = *Mainform;
  if (form.nmmidiNone.Checked()) {
    form.MidiPlayer->Pause();
    form.MidiPlayer->Stop();
  } else if (!form.MidiPlayer->OpenFile(form.DataDir + Tokens[1])) {
    return ShortError(312, std::string(form.ErrorText));
  }
  ++LineIndex;
}

void TZDR::BgmMidiPlay() {
  TMainform& form = *Mainform;
  if (!form.nmmidiNone.Checked()) {
    form.MidiPlayer->Pause();
    form.MidiPlayer->Stop();
    form.MidiPlayer->Play();
  }
  ++LineIndex;
}

void TZDR::BgmMidiStop() {
  Mainform->MidiPlayer->Pause();
  Mainform->MidiPlayer->Stop();
  ++LineIndex;
}

}  // namespace murek
