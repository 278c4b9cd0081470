/*
 * Runs the lines of a PELOR section and owns the section's pictures: pages, the window screen and
 * graphic, the system pictures and the external glyph sheet. ExecuteLine checks the line, splits
 * it into Tokens, finds its command in CommandTable, checks the argument count and calls it. Each
 * command advances LineIndex itself, or leaves it on the line after reporting an error. EndSection
 * returns control to the KELMO phase and sets the section's read-mark flag. StringFlagToLine
 * replaces the current line with a string flag's text, which then runs next, with replaceChain_
 * bounding how many times in a row.
 */
#include "engine/core/zdr_u.h"

#include <algorithm>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "media/bmp8.h"
#include "platform/desktop/address.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "scriptfile/script_file.h"

namespace murek {
namespace {

// Reported by Refuse for commands this engine does not run.
constexpr std::string_view kNotSupported = "この命令は murek システムでサポートしません .";
constexpr std::string_view kBadUrl =
    "PELOR : _URL で開けるのは http:// , または mailto: のみです. ";
// A string flag that names itself again would otherwise spin inside one tick for ever.
constexpr int kReplaceChainLimit = 1000;

// The system pictures of the program folder, in the order the creation loads them.
constexpr std::array<std::string_view, 6> kSystemPictures = {
    "system\\save.bmp", "system\\cafe.bmp", "system\\select.bmp",
    "system\\page.bmp", "system\\next.bmp", "system\\mita.bmp"};

bool IsWebAddress(std::string_view address) {
  return KeywordStartsWith(address, "http://") || KeywordStartsWith(address, "mailto:");
}

// A shortcut name is one file name: no folder separator, drive, parent or control byte
// may reach the path it is joined to.
bool IsPlainFileName(std::string_view name) {
  // "." and ".." would name a folder rather than a file.
  if (name.empty() || name == "." || name == "..") return false;
  // Multi-byte characters are passed over whole, so their trail bytes are never tested as
  // separators.
  for (std::size_t pos = 0; pos < name.size(); pos += platform::CharLengthAt(name, pos)) {
    if (platform::CharLengthAt(name, pos) > 1) continue;
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '/' || byte == ':') return false;
  }
  return true;
}

}  // namespace

// The pictures are sized first, so an object made without the main window still has blank
// pictures. A missing font sheet only reports error 102. The glyph sheet is read here, and on
// failure error 101 is set and GaijiBitmap keeps its default.
TZDR::TZDR()
    : PageA(kScreenWidth, kScreenHeight),
      PageB(kScreenWidth, kScreenHeight),
      WindowScreen(kScreenWidth, kScreenHeight),
      WindowGraphic(kWindowGraphicWidth, kScreenHeight),
      StockPage(kScreenWidth, kScreenHeight) {
  // An object made outside the engine has no program folder to look in.
  if (Mainform == nullptr) return;
  for (std::size_t index = 0; index < kSystemPictures.size(); ++index) {
    LoadSystemBitmap(kSystemPictures[index], SystemPicture(index));
  }
  // The sheet in use is loaded by the settings, which report one that cannot be read.
  const std::string fontSheet = Mainform->Files().Folder().system + "font\\font.bmp";
  if (!Mainform->Files().FileExists(fontSheet)) {
    Mainform->Errors().Set(102, std::string(kFontFileMissing) + Mainform->Files().Shown(fontSheet));
  }
  const std::string gaiji = Mainform->Files().Folder().system + "font\\gaiji.bmp";
  std::string error;
  std::optional<Picture8> glyphs =
      ReadSheetFile(Mainform->Files().Resolve(gaiji), kGaijiSheetSide, kGaijiSheetSide, error);
  if (glyphs) {
    GaijiBitmap = std::move(*glyphs);
  } else {
    Mainform->Errors().Set(101, std::string(kFontFileMissing) + Mainform->Files().Shown(gaiji));
  }
}

// Maps an index in kSystemPictures' order to its member; the index must be below 6, as the array
// is indexed unchecked.
Picture24& TZDR::SystemPicture(std::size_t index) {
  const std::array<Picture24*, kSystemPictures.size()> pictures = {
      &SaveIcon, &CafeIcon, &SelectPicture, &PageIcon, &NextIcon, &SeenMark};
  return *pictures[index];
}

void TZDR::ReloadSystemPictures() {
  // The same six pictures as the creation, with save.bmp loaded last.
  for (const std::size_t index : {1u, 2u, 3u, 4u, 5u, 0u}) {
    LoadSystemBitmap(kSystemPictures[index], SystemPicture(index));
  }
}

// Leaves WindowOpen, the waits and all pictures as they are.
void TZDR::Reset() {
  Lines.clear();
  Tokens.clear();
  LineIndex = 0;
  FileName = "NASI";
  LabelName = "NASI";
  WindowX = 0;
  WindowY = 0;
  WindowWidth = 100;
  WindowHeight = 100;
  Indent = 0;
  linesRewritten_ = false;
  replaceChain_ = 0;
}

void TZDR::ClearWaits() {
  WaitFrames = 0;
  WaitMode = kWaitTimed;
  TimerWaitActive = 0;
  TimerWaitStart = 0;
  TimerWaitLength = 0;
  TimerWaitClickable = 0;
}

void TZDR::ResetMessageText() {
  KOTO->Reset();
  // The game reset's position, not the text area's.
  KOTO->CursorX = 20;
  KOTO->CursorY = 0;
  KOTO->TickCount = 0;
  KOTO->HangState = 0;
}

void TZDR::FindLabel() {
  FindScriptLabel(Lines, LabelName, FileName, ScriptLanguage::Pelor, LineIndex, Mainform->Errors());
}

// The message names the file, LineIndex and the first token, so Tokens must not be empty.
void TZDR::TokenError(int code, std::string_view message) {
  Mainform->Errors().Set(
      code, CommandErrorText(Mainform->Files().Shown(FileName), LineIndex, Tokens[0], message));
}

void TZDR::PathError(int code, const std::string& path, std::string_view message) {
  Mainform->Errors().Set(code, Mainform->ShownPlace(FileName, LineIndex) +
                                   Mainform->Files().Shown(path) + "\n" + std::string(message));
}

bool TZDR::CheckArgCount(int count, int n) {
  return CheckScriptArgCount(count, n, ScriptLanguage::Pelor, FileName, LineIndex, Tokens[0],
                             Mainform->Errors());
}

// Only reports error 107; it changes no state, so callers decide whether to go on.
void TZDR::CheckWindowClosed() {
  if (WindowOpen == 1) TokenError(107, "PELOR : ウインドウは既に開いています . ");
}

void TZDR::OpenWindow() {
  if (WindowOpen == 1) return CheckWindowClosed();
  JFM->ComposeWindow(FrontPage());
}

void TZDR::CloseWindow() { JFM->ClearWindowLayer(); }

// SeenState is 1 or -1, so this holds for a seen section while the fast menu is checked; waits are
// then skipped.
bool TZDR::SeenAndFast() const { return QSN->SeenState >= 0 && Mainform->nm_fast.Checked(); }

void TZDR::ExecuteLine() {
  if (!CheckScriptLine(Lines, LineIndex, FileName, ScriptLanguage::Pelor, Mainform->Errors())) {
    return;
  }
  SplitScriptLine(Lines[static_cast<std::size_t>(LineIndex)], Tokens);
  // 0 is the table's unused row and means the keyword is unknown.
  const int number = FindKeyword<TZDR>(CommandTable, Tokens[0]);
  if (number == 0) {
    TokenError(105, "PELOR : 定義されていない命令です . ");
    return;
  }
  const ScriptCommand<TZDR>& command = CommandTable[static_cast<std::size_t>(number)];
  command_ = number;
  // Any other command ends a chain of line replacements, so only consecutive rewrites count toward
  // the limit.
  if (command.run != &TZDR::StringFlagToLine) replaceChain_ = 0;
  // The argument count is checked before the command runs, so a command may index tokens up to its
  // table count.
  if (!CheckArgCount(static_cast<int>(Tokens.size()), command.arguments)) return;
  (this->*command.run)();
}

void TZDR::PassLine() { ++LineIndex; }

void TZDR::Refuse() { TokenError(3, kNotSupported); }

void TZDR::OpenWindowAtOnce() {
  OpenWindow();
  WindowOpen = 1;
  Mainform->YieldNow = 1;
  ++LineIndex;
}

void TZDR::CloseWindowAtOnce() {
  CloseWindow();
  WindowOpen = 0;
  Mainform->YieldNow = 1;
  ++LineIndex;
}

void TZDR::ResetWindow() {
  JFM->RestoreScreen();
  ResetMessageText();
  Mainform->YieldNow = 1;
  ++LineIndex;
}

void TZDR::SetMoziSpeed() {
  // "DEFAULT" and an unreadable number both give speed 0.
  KOTO->Speed =
      KeywordStartsWith(Tokens[1], "DEFAULT") ? 0 : platform::ParseInteger(Tokens[1]).value_or(0);
  KOTO->TickCount = 0;
  ++LineIndex;
}

// LineIndex is not advanced; the KELMO phase takes over from here.
void TZDR::EndSection() {
  // A rewritten line must not outlive the section: the next section command reads the file anew.
  if (LinesModified == 1 || linesRewritten_) {
    // "NASI" as the file name makes the next section command load the file again.
    FileName = "NASI";
    linesRewritten_ = false;
  }
  // 0 and -1 both mean no flag.
  if (QSN->ReadMarkFlag > 0) {
    Mainform->MessageFlags[static_cast<std::size_t>(QSN->ReadMarkFlag)] = 1;
  }
  Mainform->Phase = TMainform::kPhaseKelmo;
}

void TZDR::AppendMemo() {
  Mainform->AppendMemoLine(Tokens[1]);
  ++LineIndex;
}

// LineIndex stays; the message phase continues from this line.
void TZDR::StartMessage() {
  KOTO->Reset();
  Mainform->Phase = TMainform::kPhaseMessage;
  Mainform->NewHistoryLine();
}

void TZDR::StartWait() {
  if (!SeenAndFast()) {
    // An unreadable count waits 10 frames. A third token "*" waits until advanced, and any other
    // third token waits for the time or an advance. A skipped wait still moves to the next line.
    WaitFrames = platform::ParseInteger(Tokens[1]).value_or(10);
    WaitMode = kWaitTimed;
    if (Tokens.size() > 2) WaitMode = Tokens[2] == "*" ? kWaitUntilAdvance : kWaitTimedOrAdvance;
  }
  ++LineIndex;
}

void TZDR::StartTimerWait() {
  if (!SeenAndFast()) {
    // A negative length would never run out.
    TimerWaitLength =
        static_cast<std::uint32_t>(std::max(0, platform::ParseInteger(Tokens[1]).value_or(1000)));
    // The start time is kept with the length, so elapsed time is measured against this clock.
    TimerWaitStart = Mainform->Platform().Clock.Milliseconds();
    TimerWaitActive = 1;
    TimerWaitClickable = Tokens[2] == "*" ? 1 : 0;
  }
  ++LineIndex;
}

void TZDR::MakeUrl() {
  // The address is checked before the name, so a line wrong in both reports 311.
  if (!IsWebAddress(Tokens[2])) return TokenError(311, kBadUrl);
  if (!IsPlainFileName(Tokens[1])) {
    return TokenError(1, "PELOR : URL ファイルの名前にフォルダや特殊な文字は使えません . ");
  }
  MakeUrlFile(Tokens[1], Tokens[2]);
  ++LineIndex;
}

// Writes an INI-style shortcut, section InternetShortcut and key URL, into the url folder under
// DataDir, making that folder first.
void TZDR::MakeUrlFile(const std::string& name, const std::string& address) {
  const TMainform& form = *Mainform;
  const std::string folder = form.DataDir + "url\\";
  platform::MakeFolder(form.Files().Resolve(folder));
  platform::IniFile shortcut(form.Files().Resolve(folder + name + ".url"));
  shortcut.WriteString("InternetShortcut", "URL", address);
  shortcut.Save();
}

void TZDR::OpenUrl() {
  const std::string& address = Tokens[1];
  // Needs both the prefix test and the platform's own check before the address is opened.
  if (!IsWebAddress(address) || !platform::IsOpenableAddress(address)) {
    return TokenError(311, kBadUrl);
  }
  Mainform->OpenDocument(address);
  ++LineIndex;
}

void TZDR::ChangeWindowGraphic() {
  // LineIndex advances only on success; a failure leaves the line with its error set.
  if (ChangeSystemWindow(Tokens[1])) ++LineIndex;
}

bool TZDR::ChangeSystemWindow(const std::string& name) {
  std::string path = Mainform->DataDir + name;
  if (WindowOpen == 1) {
    TokenError(305, "PELOR : ウインドウオープンの状態でシステムウインドウはチェンジできません . ");
    return false;
  }
  if (LoadWindowGraphic(path)) return true;
  PathError(306, path, "PELOR : チェンジ対象のファイルが見つかりません . ");
  return false;
}

// Only a name without extension is accepted; LookUpFile tries the picture variants. `path` is
// updated to the file found, so a later load failure reports that file. On any failure
// WindowGraphic is left unchanged.
bool TZDR::LoadWindowGraphic(std::string& path) {
  if (!FileExtension(path).empty()) return false;
  const TMainform& form = *Mainform;
  const std::string found = LookUpFile(path, "", kPngExtensions, [&form](const std::string& file) {
    return form.Files().FileExists(file);
  });
  if (found == path) return false;  // neither variant is there
  path = found;
  Picture24 graphic;
  const bool loaded = IsScrambledName(path, kPngExtensions)
                          ? JFM->LoadPnxFile(path, form.ScrambleKey, graphic)
                          : JFM->LoadPngFile(path, graphic);
  // The composition reads a full 1280x480 graphic.
  if (!loaded || graphic.Width() < kWindowGraphicWidth || graphic.Height() < kScreenHeight) {
    return false;
  }
  WindowGraphic = std::move(graphic);
  return true;
}

// Reports an already open window but still starts the fade. The effect follows the normal-drawing
// menu, and the first transition step runs here.
void TZDR::OpenWindowFading() {
  CheckWindowClosed();
  WindowOpen = 1;
  JFM->StepWait = 0;
  JFM->WaitCount = 0;
  Mainform->Phase = TMainform::kPhaseTransition;
  JFM->Effect =
      Mainform->mn_DrawNomal.Checked() ? TJFM::kEffectWindowFadeIn : TJFM::kEffectWindowDissolveIn;
  JFM->ComposeWindowOnly(FrontPage());
  JFM->Step = 0;
  JFM->TransitionStep();
  ++LineIndex;
}

void TZDR::CloseWindowFading() {
  // A closed window is left alone and the line simply advances.
  if (WindowOpen == 1) {
    WindowOpen = 0;
    JFM->StepWait = 0;
    JFM->WaitCount = 0;
    Mainform->Phase = TMainform::kPhaseTransition;
    JFM->Effect = Mainform->mn_DrawNomal.Checked() ? TJFM::kEffectWindowFadeOut
                                                   : TJFM::kEffectWindowDissolveOut;
    JFM->Step = 0;
    JFM->TransitionStep();
  }
  ++LineIndex;
}

void TZDR::StringFlagToLine() {
  // An unreadable number gives -1, which the range test below rejects.
  const int number = platform::ParseInteger(Tokens[1]).value_or(-1);
  if (!TMainform::IsFlagIndex(number)) {
    return TokenError(1, "PELOR : 文字列フラグの番号が範囲を超えています . ");
  }
  // A flag whose text is this same line rewrites itself each run. Runs 1-1000 raise the count to
  // 1000, the 1001st fails, and the count is reset for the next try.
  if (replaceChain_ >= kReplaceChainLimit) {
    replaceChain_ = 0;
    return TokenError(1, "PELOR : 文字列フラグによる行の置き換えが続きすぎています . ");
  }
  ++replaceChain_;
  // The line index stays: the replaced line runs next.
  RewriteLine(static_cast<std::size_t>(LineIndex), Mainform->StringFlags[number]);
}

// Marks the lines as changed so EndSection drops the file.
void TZDR::RewriteLine(std::size_t index, std::string_view line) {
  Lines.Replace(index, line);
  linesRewritten_ = true;
}

void TZDR::SetWindowXY() {
  const auto read = [this](std::size_t token) {
    // Unreadable numbers count as 0.
    return platform::ParseInteger(Tokens[token]).value_or(0);
  };
  SetWindowRect(read(1), read(2), read(3), read(4));
  ++LineIndex;
}

void TZDR::SetWindowRect(int x, int y, int width, int height) {
  // The values are stored before the checks, so they stay even when an error is reported.
  WindowX = x;
  WindowY = y;
  WindowWidth = width;
  WindowHeight = height;
  if (WindowOpen == 1) return CheckWindowClosed();
  constexpr long long kRight = 640;
  constexpr long long kBottom = 478;
  constexpr long long kLineHeight = 30;
  // Sums are taken in long long so large arguments cannot overflow int. With x 100 and width 500
  // the sum is 600, within 640. With y 400 and height 60, 400+60+30 = 490 exceeds 478 and fails.
  if (x < 0 || y < 0 || static_cast<long long>(x) + width > kRight ||
      static_cast<long long>(y) + height + kLineHeight > kBottom) {
    return TokenError(108,
                      "PELOR : ウインドウの表示位置が範囲外です\n\r"
                      "( -1 < ウインドウX(+横サイズ) < 640 )\n\r"
                      "( -1 < ウインドウY(+縦サイズ)(+行間30) < 478 ) ◆478に注意してください");
  }
  KOTO->HomeCursor();
}

void TZDR::BgmWavLoad() {
  // Load and play advance only when the main window reports success; stop and the fades always
  // advance.
  if (Mainform->LoadBgm(Tokens[1])) ++LineIndex;
}
void TZDR::BgmWavPlay() {
  if (Mainform->PlayBgm(platform::ParseInteger(Tokens[1]).value_or(1))) ++LineIndex;
}
void TZDR::BgmWavStop() {
  Mainform->StopBgm();
  ++LineIndex;
}
void TZDR::BgmWavFadeplay() {
  Mainform->FadeInBgm();
  ++LineIndex;
}
void TZDR::BgmWavFadestop() {
  Mainform->FadeOutBgm();
  ++LineIndex;
}
void TZDR::EffectWavLoad() {
  if (Mainform->LoadEffect(Tokens[1])) ++LineIndex;
}
void TZDR::EffectWavPlay() {
  const TMainform& form = *Mainform;
  // Silent while skipping to the next choice or while skip is on; the line advances either way.
  if (form.nmtugisentaku.Tag != TMainform::kSkipToChoiceOn && form.SkipActive != 1) {
    Mainform->PlaySound("effect");
  }
  ++LineIndex;
}
void TZDR::EffectSystemPlay() {
  if (Mainform->PlaySystemEffect(Tokens[1])) ++LineIndex;
}
void TZDR::ChangeSystemEffect() {
  if (Mainform->LoadSystemEffect(Tokens[1], Tokens[2])) ++LineIndex;
}

}  // namespace murek
