#include "engine/core/main_u.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/enzan_u.h"
#include "engine/core/loop_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "engine/services/midiUtil.h"
#include "engine/services/slot_dialog.h"
#include "media/bmp8.h"
#include "media/picture_files.h"
#include "media/scramble.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "scriptfile/script_file.h"

namespace murek {
namespace {

constexpr std::string_view kNoErrorText = "エラーの所載が設定されていません";
constexpr std::string_view kApplicationTitle = "murek";
constexpr std::string_view kFontSheet = "font\\font.bmp";

// The seen mark, a 20x20 cell: in the bottom-right corner, or centred at the bottom while
// skipping to the next choice.
constexpr int kSeenMarkX = 614;
constexpr int kSeenMarkSkipX = 309;
constexpr int kSeenMarkY = 454;
constexpr int kSeenMarkSize = 20;

// Creates an engine object and points its global variable at it.
template <typename T, typename... Args>
std::unique_ptr<T> Create(T*& global, Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  global = object.get();
  return object;
}

template <typename T>
void Free(std::unique_ptr<T>& object, T*& global) {
  object.reset();
  global = nullptr;
}

}  // namespace

TMainform::TMainform(EnginePlatform platform)
    : DXInput(*this, platform.Joystick),
      platform_(std::move(platform)),
      files_(platform_.Folder),
      idle_([this] {
        bool done = true;
        AppIdle(done);
        return MillisecondsToNextTick();
      }) {
  Mainform = this;
  previousExceptionBox_ = platform::SetExceptionBox(
      [this](const std::exception* exception) { ShowException(exception); });
  platform_.Media.OnEnd = [this](platform::MediaEnd end) { MCINotify(end); };
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  DXDraw = new platform::FrameWidget(kScreenWidth, kScreenHeight, this);
  setCentralWidget(DXDraw);
  // No child is shown and no font loaded yet: the first child shown starts Qt's
  // accessibility bridge (a D-Bus round trip), and the first text box or menu bar loads the
  // fonts. FormCreate does both, and shows the window with the title.
  DXDraw->hide();
  setFixedSize(kScreenWidth, kScreenHeight);
  PopupMenu = new QMenu(this);
  SetUpOptionItems();
  SetUpMenus();
  MainMenu->hide();
  DXDrawInitialize();
  const std::string title = files_.Resolve(ProgramPath("system\\title.bmp"));
  title_ = std::async(std::launch::async, [title]() -> std::optional<Picture24> {
    Picture24 picture;
    std::string reason;
    if (!LoadPictureFile(title, std::nullopt, DecodeBmp, picture, reason) ||
        picture.Width() != kScreenWidth || picture.Height() != kScreenHeight) {
      return std::nullopt;
    }
    return picture;
  });
  applicationTitle_ = kApplicationTitle;
  setWindowTitle(platform::Cp932ToQString(applicationTitle_));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

TMainform::~TMainform() {
  if (created_) FormDestroy();
  ShowPointer();
  platform::SetExceptionBox(std::move(previousExceptionBox_));
  if (Mainform == this) Mainform = nullptr;
}

std::string TMainform::ProgramPath(std::string_view relative) const {
  return platform_.Folder.system + std::string(relative);
}

void TMainform::Terminate() {
  terminateRequested_ = true;
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainform::FormCreate() {
  created_ = true;
  CompleteWindow();
  Running = false;
  try {
    StartEngine();
  } catch (...) {
    WithdrawGameCommands();
    throw;
  }
}

void TMainform::StartEngine() {
  const std::string fontMaker = ProgramPath(platform::LinuxProgramName("font\\tovanik.exe"));
  if (!files_.FileExists(fontMaker)) {
    platform_.Boxes.Beep(platform::BoxIcon::Error);
    platform_.Boxes.Show(applicationTitle_,
                         files_.Shown(fontMaker) +
                             "\n\rフォント作成プログラムが見つかりません.\n\r" +
                             "ゲームが正しくインストールされていない可能性があります .",
                         platform::BoxIcon::Error, platform::BoxButtons::Ok);
    Terminate();
  }
  const std::string fontSheet = ProgramPath(kFontSheet);
  // The sheet is the maker's own output, so a damaged one is made again as a missing one is;
  // the maker replaces whatever file is there.
  bool sheetReadable = FontSheetInPlace();
  if (!sheetReadable) {
    RunFontMaker();
    platform_.Sleep(100);
    ForceForeground();
    sheetReadable = FontSheetInPlace();
  }
  if (!sheetReadable) {
    const bool missing = !files_.FileExists(fontSheet);
    platform_.Boxes.Beep(platform::BoxIcon::Error);
    platform_.Boxes.Show(
        applicationTitle_,
        files_.Shown(fontSheet) +
            (missing ? std::string("\n\rファイルが見つかりません .\n\r\n\r") +
                           "フォントファイルの作成に失敗、または作成をキャンセルされました .\n\r"
                     : std::string("\n\rファイルが壊れています .\n\r\n\r") +
                           "フォントファイルの再作成に失敗、または再作成をキャンセルされました "
                           ".\n\r") +
            "ディスクの空き容量等をチェックして、もう一度プログラムを起動してみてください .",
        platform::BoxIcon::Warning, platform::BoxButtons::Ok);
    Terminate();
  }
  if (!terminateRequested_) ShowTitleFrame();
  if (!ScreenBitmap) ScreenBitmap = std::make_unique<Picture24>(kScreenWidth, kScreenHeight);
  MidiPlayer = std::make_unique<TMidiStream>(platform_.Midi);
  BuildMidiMenu();
  BuildFontMenu();
  ErrorCode = 0;
  ErrorText = kNoErrorText;
  MciLoaded = 0;
  SkipActive = 0;
  FrameDelayPending = 0;
  zdr_ = Create(ZDR);
  qsn_ = Create(QSN);
  jfm_ = Create(JFM);
  koto_ = Create(KOTO);
  selecty_ = Create(SELECTY);
  loop_ = Create(LOOP, Flags());
  enzan_ = Create(ENZAN, Flags());
  // Before the first reset, which may read the scrambled window graphic.
  ScrambleKey = kGameScrambleKey;
  ResetGame();
  Phase = kPhaseScreenSettings;
  FrameCharCount = 0;
  SaveMarkVisible = false;
  if (checkedFontSheet_) LoadFontBitmap();
  checkedFontSheet_.reset();
  idle_.Start();
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
  started_ = true;
}

void TMainform::WithdrawGameCommands() {
  // Only the way out is left: every other command needs the engine objects.
  QList<QAction*> actions = MainMenu->actions();
  for (const QMenu* menu : findChildren<QMenu*>()) actions += menu->actions();
  for (QAction* action : actions) {
    if (action->menu() == nullptr && action != mn_exit.Action() && action != pop_gameend.Action()) {
      action->setEnabled(false);
    }
  }
}

void TMainform::FormDestroy() {
  created_ = false;
  started_ = false;
  Running = false;
  idle_.Stop();
  if (mn_MouseLook.Checked()) ReleasePointer();
  if (Phase > kPhaseLoadScenario) {
    std::vector<UnsavedFile> unsaved = SaveSettings();
    for (UnsavedFile& file : SaveScreenSettings()) unsaved.push_back(std::move(file));
    // The reasons went to stderr, which the player does not see.
    if (!unsaved.empty()) ShowUnsaved(unsaved);
  }
  Free(zdr_, ZDR);
  Free(qsn_, QSN);
  Free(jfm_, JFM);
  Free(koto_, KOTO);
  Free(selecty_, SELECTY);
  Free(loop_, LOOP);
  Free(enzan_, ENZAN);
  ScreenBitmap.reset();
  MidiPlayer.reset();
}

void TMainform::CloseOnSignal() {
  closingOnSignal_ = true;
  // A save or load dialog chooses nothing.
  platform::WithdrawOpenDialogs([](QDialog& dialog) {
    auto* slotDialog = dynamic_cast<TSlotDialog*>(&dialog);
    if (slotDialog != nullptr) slotDialog->Withdraw();
    return slotDialog != nullptr;
  });
  close();
}

int TMainform::Run() {
  const platform::CloseSignals closeSignals([this] {
    CloseOnSignal();
    QCoreApplication::exit(0);
  });
  // Without a title picture, or with the start-up cut short, it shows only now.
  if (!isVisible()) show();
  const int status = QApplication::exec();
  // Still under the signals: one while the shut-down's box shows withdraws the box, and the
  // program ends as after the box, the files being written by then.
  if (created_) FormDestroy();
  return status;
}

void TMainform::ShowUnsaved(const std::vector<UnsavedFile>& unsaved) {
  // Each path on a line of its own.
  std::string failed;
  std::string tooLarge;
  for (const UnsavedFile& file : unsaved) {
    (file.TooLarge ? tooLarge : failed) += "\n\r" + files_.Shown(file.Path);
  }
  std::string text;
  if (!failed.empty()) {
    text = "次のファイルを保存できませんでした.\n\r" + failed +
           "\n\r\n\rフォルダの書き込み権限やディスクの空き容量等をチェックしてください .";
  }
  // Neither the permissions nor the disk would help here: the file is as the player left it.
  if (!tooLarge.empty()) {
    if (!text.empty()) text += "\n\r\n\r";
    text += "次のファイルは murek が読み込める大きさを超えているため、そのまま残しました .\n\r" +
            tooLarge;
  }
  if (!closingOnSignal_) {
    platform_.Boxes.Beep(platform::BoxIcon::Warning);
    platform_.Boxes.Show(applicationTitle_, text, platform::BoxIcon::Warning,
                         platform::BoxButtons::Ok);
    if (!closingOnSignal_) return;
  }
  // Nobody is left to answer a box, or to read the one a signal withdrew: the session is
  // ending, or the player asked from a shell.
  std::string said = platform::Cp932ToUtf8(text);
  std::erase(said, '\r');
  std::fprintf(stderr, "murek: %s\n", said.c_str());
}

void TMainform::CompleteWindow() {
  SetUpChoiceInput();
  dummy = new QLineEdit(this);
  dummy->setGeometry(0, 0, 1, 1);
  // On the frame, as the choice's entry box: their places are the frame's pixels.
  UMEMO = new QPlainTextEdit(DXDraw);
  histlist = new QPlainTextEdit(DXDraw);
  SetUpMemoPanel();
  for (QWidget* hidden : {static_cast<QWidget*>(trueinp), static_cast<QWidget*>(dummy),
                          static_cast<QWidget*>(UMEMO), static_cast<QWidget*>(histlist)}) {
    hidden->hide();
  }
  MainMenu->show();
  DXDraw->show();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The window has the keyboard from its first key. With the focus nowhere, a menu that closes
  // would leave it where it was (on the menu bar, or the closed menu) instead of giving it back.
  GiveKeyboardBack();
}

void TMainform::ShowTitleFrame() {
  std::optional<Picture24> title = title_.get();
  if (!title) return;
  ScreenBitmap = std::make_unique<Picture24>(std::move(*title));
  FormPaint();
  show();
  // Up to the first paint only: what the window shows until then is not ours.
  constexpr int kLongestWait = 1000;
  QTimer giveUp;
  giveUp.setSingleShot(true);
  giveUp.start(kLongestWait);
  while (!FrameOnScreen() && giveUp.isActive()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
}

bool TMainform::FrameOnScreen() const {
  const QWindow* const window = windowHandle();
  return window != nullptr && window->isExposed() && DXDraw->Painted();
}

void TMainform::paintEvent(QPaintEvent* event) {
  QPainter(this).fillRect(event->rect(), Qt::black);
  QMainWindow::paintEvent(event);
}

bool TMainform::FontSheetInPlace() {
  std::string error;
  checkedFontSheet_ = ReadSheetFile(files_.Resolve(ProgramPath(kFontSheet)), TZDR::kFontSheetWidth,
                                    TZDR::kFontSheetHeight, error);
  return checkedFontSheet_.has_value();
}

void TMainform::RunFontMaker() {
  const std::string program =
      files_.Resolve(ProgramPath(platform::LinuxProgramName("font\\tovanik.exe")));
  try {
    // The idle handler is not installed yet, so no tick can run while this waits.
    platform_.RunProgram(program, {"/start"}, [] { QCoreApplication::processEvents(); });
  } catch (const platform::FileError& error) {
    throw std::runtime_error("Exec Error " + std::to_string(error.ErrorNumber()));
  }
}

void TMainform::ForceForeground() {
  if (!isActiveWindow()) {
    raise();
    activateWindow();
  }
}

int TMainform::MillisecondsToNextTick() {
  if (!Running) return platform::IdleDriver::kLongestWait;
  const std::uint32_t elapsed = platform_.Clock.Milliseconds() - LastTick;
  return elapsed > 16 ? 0 : static_cast<int>(17 - elapsed);
}

void TMainform::AppIdle(bool& Done) {
  Done = false;
  // A box shown inside a tick runs an event loop that calls this handler again.
  if (inTick_ || !Running || !DXDraw->isVisible()) return;
  // Nor before the frame first reaches the screen: every tick's frame does, the title's first.
  if (!frameShown_) {
    if (!FrameOnScreen()) return;
    frameShown_ = true;
  }
  // Elapsed time, not "now > LastTick + 16": that comparison stalls the loop for 49 days
  // when the clock wraps.
  const std::uint32_t now = platform_.Clock.Milliseconds();
  if (now - LastTick <= 16) return;
  LastTick = now;
  YieldNow = 0;
  linesThisTick_ = 0;
  inTick_ = true;
  const struct TickEnd {
    bool& inTick;
    ~TickEnd() { inTick = false; }
  } tickEnd{inTick_};
  try {
    RunPasses();
  } catch (const std::exception& exception) {
    ReportException(&exception);
  } catch (...) {
    ReportException(nullptr);
  }
}

void TMainform::RunPasses() {
  while (YieldNow == 0) {
    if (!RunPass()) return;
  }
  ClosingSteps();
}

// One pass of the tick; false when the tick ended without the closing steps (an open
// choice) or after them (an item that goes straight to them).
bool TMainform::RunPass() {
  if (SELECTY->State > TSELECTY::kStateIdle) {
    if (SELECTY->State == TSELECTY::kStateWaiting) {
      DrawChoiceCursor();
      PollChoiceInput();
    }
    if (SELECTY->Step() == -1) {
      SELECTY->State = TSELECTY::kStateIdle;
      ErrorCode = 1;
      ErrorText = SELECTY->ErrorText;
      ClosingSteps();
      return false;
    }
    if (SaveMarkVisible) DrawSaveMark();
    FormPaint();
    return false;
  }
  const auto close = [this] {
    ClosingSteps();
    return false;
  };
  if (ErrorCode >= 1) return close();
  if (KOTO->WaitState > TKOTO::kWaitNone) {
    StepWindowFade();
    if (!CheckAdvance()) return close();
    EndMessageWait();
  } else if (Phase == kPhaseMessage && mn_DrawDot.Checked() && ButtonPressed()) {
    FrameCharCount = -1000;
  }
  if (ZDR->WaitFrames > 0) {
    if (ZDR->WaitMode == TZDR::kWaitUntilAdvance) {
      ZDR->WaitFrames = CheckAdvance() ? 1 : 2;
    } else if (ZDR->WaitMode == TZDR::kWaitTimedOrAdvance && CheckAdvance()) {
      ZDR->WaitFrames = 1;
    }
    --ZDR->WaitFrames;
    return close();
  }
  if (ZDR->TimerWaitActive == 1) {
    if (SkipFlagNumber > 0) PollWaitSkipFlag();
    if (mn_DrawDot.Checked()) PollWaitSkip();
    if (ZDR->TimerWaitClickable == 1 && CheckAdvance()) ZDR->TimerWaitActive = 0;
    if (platform_.Clock.Milliseconds() - static_cast<std::uint32_t>(ZDR->TimerWaitStart) >
        static_cast<std::uint32_t>(ZDR->TimerWaitLength)) {
      ZDR->TimerWaitActive = 0;
    }
    return close();
  }
  return RunPhase() ? true : close();
}

// One run of the phase machine; false when the tick goes to its closing steps.
bool TMainform::RunPhase() {
  switch (Phase) {
    case kPhaseScreenSettings:
      LoadScreenSettings();
      Phase = kPhaseSetup;
      return true;
    case kPhaseSetup:
      StartScript = ProgramPath("murek\\START");
      DataDir = ProgramPath("murek\\");
      SetGameTitle("Welcome to");
      Phase = kPhaseLoadScenario;
      QSN->FileName = StartScript;
      QSN->LabelName = "#START";
      LoadSettings();
      return true;
    case kPhaseLoadScenario: {
      QSN->FileName = LookUpFile(QSN->FileName, "", kKelmoExtensions,
                                 [this](const std::string& path) { return GameFileExists(path); });
      LoadScriptFile(QSN->FileName, 0);
      LOOP->Reset();
      if (ErrorCode == 0) QSN->FindLabel();
      Phase = kPhaseKelmo;
      return true;
    }
    case kPhaseKelmo:
      QSN->ExecuteLine();
      CountLine();
      return true;
    case kPhaseFindSection:
      ZDR->FindLabel();
      Phase = kPhasePelor;
      return true;
    case kPhasePelor:
      ZDR->ExecuteLine();
      CountLine();
      return true;
    case kPhaseTransition:
      if (JFM->WaitCount < JFM->StepWait) {
        ++JFM->WaitCount;
        FrameDelayPending = 1;
        return false;
      }
      if (SkipFlagNumber > 0) PollTransitionSkipFlag();
      if (mn_DrawDot.Checked()) PollTransitionSkip();
      JFM->TransitionStep();
      return true;
    case kPhaseMessage:
      KOTO->Step();
      CountLine();
      return true;
    default:
      return false;
  }
}

void TMainform::EndMessageWait() {
  ShowMessageWindow();
  KOTO->EraseWaitIcon();
  if (KOTO->WaitState == TKOTO::kWaitPage) {
    JFM->RestoreScreen();
    KOTO->HomeCursor();
  }
  KOTO->WaitState = TKOTO::kWaitNone;
}

void TMainform::AppendHistory(std::string_view text) {
  HistoryLines[static_cast<std::size_t>(HistoryIndex)] += text;
}

void TMainform::NewHistoryLine() {
  HistoryIndex = HistoryIndex >= kHistoryCount ? 1 : HistoryIndex + 1;
  HistoryLines[static_cast<std::size_t>(HistoryIndex)].clear();
}

void TMainform::CountLine() {
  if (++linesThisTick_ >= kLinesPerTick) YieldNow = 1;
}

void TMainform::ClosingSteps() {
  StepBgmFade();
  if (FrameDelayPending == 1) {
    FrameDelayPending = 0;
    return;
  }
  if (WindowHideMode == 0 && KOTO->WaitState > TKOTO::kWaitNone) KOTO->AnimateWaitIcon();
  if (QSN->SeenState >= 0 && WindowHideMode == 0) AnimateSeenMark();
  if (SaveMarkVisible) DrawSaveMark();
  if (ErrorCode >= 1) ReportError();
  FormPaint();
}

bool TMainform::StopMediaPlayer() {
  if (MciLoaded != 1 || platform_.Media.Stop()) return true;
  ErrorCode = 310;
  ErrorText =
      ShownPlace(ZDR->FileName, ZDR->LineIndex) + "PELOR : MCIファイルの停止に失敗しました . ";
  return false;
}

void TMainform::ShowErrorBox() {
  PlaySound("beep");
  platform_.Boxes.Show(applicationTitle_,
                       "err_no " + std::to_string(ErrorCode) + "\n\r\n\r" + ErrorText,
                       platform::BoxIcon::Warning, platform::BoxButtons::Ok);
}

void TMainform::ReportError() {
  StopMediaPlayer();
  Running = false;
  ShowErrorBox();
}

void TMainform::ReportException(const std::exception* exception) {
  Running = false;
  ShowErrorBox();
  ShowException(exception);
}

void TMainform::ShowException(const std::exception* exception) {
  if (exception != nullptr) std::fprintf(stderr, "murek: %s\n", exception->what());
  platform_.Boxes.Show(applicationTitle_,
                       exception ? platform::PlayerText(*exception) : "Unknown exception.",
                       platform::BoxIcon::Error, platform::BoxButtons::Ok);
}

void TMainform::FormPaint() {
  const auto [first, last] = ScreenBitmap->TakeTouchedRows();
  DXDraw->Present(std::as_const(*ScreenBitmap).Bits(), first, last);
}

void TMainform::GiveKeyboardBack() {
  // An open menu holds it; each menu calls this again as it closes.
  if (QApplication::activePopupWidget() != nullptr) return;
  const QWidget* focus = focusWidget();
  if (focus == MainMenu) {
    // Alt alone: the bar's keyboard mode, which gives the keyboard back as it ends.
    if (MainMenu->isVisible() && MainMenu->activeAction() != nullptr) return;
  } else if (focus != nullptr && focus->isVisibleTo(this)) {
    return;
  }
  (trueinp->isVisibleTo(this) ? static_cast<QWidget*>(trueinp) : this)
      ->setFocus(Qt::OtherFocusReason);
}

void TMainform::EndBarKeyboardMode() {
  if (focusWidget() != MainMenu) return;
  // The bar ends the mode as it loses the focus. In a window no longer active the focus moves
  // only when the window comes back; the bar has ended the mode by then, and kept the focus.
  (trueinp->isVisibleTo(this) ? static_cast<QWidget*>(trueinp) : this)
      ->setFocus(Qt::OtherFocusReason);
}

void TMainform::ResetGame() {
  ReloadSystemSounds();
  nmtugisentaku.SetEnabled(false);
  nmtugisentaku.Tag = kSkipToChoiceOff;
  SeenMarkFrame = 0;
  QSN->SeenState = -1;
  HistoryIndex = 1;
  for (std::string& line : HistoryLines) line.clear();
  ZDR->ClearWaits();
  BgmVolume = 0;
  BgmFade = 0;
  MidiPlayer->Pause();
  MidiPlayer->Stop();
  ZDR->Reset();
  QSN->Reset();
  JFM->LoadSystemPictures();
  // After the pictures' reset: the text cursor stands at (20, 0) of the screen, not at
  // the text area's origin.
  ZDR->ResetMessageText();
  KOTO->Speed = 0;
  SELECTY->Reset();
  ReleasePointer();
  histlist->clear();
  UMEMO->clear();
  CloseChoiceInput();
  ForgetFadeScreen();
  if (!StopMediaPlayer()) return;
  SkipFlagNumber = 0;
  OfferSourceView(false);
}

void TMainform::OfferSourceView(bool offered) {
  SourceViewAllowed = offered;
  MN_SOURCE.SetEnabled(offered);
  MN_TAGJUMP.SetEnabled(offered);
  Source_HR.SetVisible(offered);
  mn_source_view.SetVisible(offered);
}

void TMainform::SetGameTitle(const std::string& title) {
  GameTitle = title;
  applicationTitle_ = GameTitle + " [ murek ]";
  setWindowTitle(platform::Cp932ToQString(applicationTitle_));
}

bool TMainform::GameFileExists(const std::string& path) const {
  const std::optional<std::string> native = files_.ResolveInProgramFolder(path);
  return native && platform::KindOf(*native) == platform::PathKind::File;
}

std::string TMainform::DateTimeText() const {
  const std::tm now = platform_.Clock.LocalTime();
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

// Player input is not built yet: no direction or button is ever down.
void TMainform::InputToFlags(int Up, int Down, int Left, int Right, int Button1, int Button2) {
  const int flags[] = {Up, Down, Left, Right, Button1, Button2};
  if (!std::all_of(std::begin(flags), std::end(flags), IsFlagIndex)) {
    ErrorCode = 1;
    ErrorText = ShownPlace(QSN->FileName, QSN->LineIndex) +
                "代入先数字フラグが範囲を超えています( TIRVA ).";
    return;
  }
  for (const int flag : flags) NumberFlags[flag] = 0;
  DXInput.Update();
  // The directions stay in the set for the next round; the buttons are taken.
  for (int state = 0; state < 6; ++state) {
    const auto input = static_cast<platform::InputState>(state);
    const bool in =
        input >= platform::InputState::Button1 ? DXInput.Consume(input) : DXInput.Has(input);
    if (in) NumberFlags[flags[state]] = 1;
  }
}

void TMainform::DrawSaveMark() {
  constexpr int kCell = 20;
  const int cell = SaveMarkTicks % 8;
  JFM->DrawToScreen(5, 5, Rect{cell * kCell, 0, cell * kCell + kCell, kCell}, ZDR->SaveIcon, false);
  if (--SaveMarkTicks == 0) SaveMarkVisible = false;
}

void TMainform::DrawSeenMark(int X) {
  const int cell = SeenMarkFrame / 10;
  JFM->DrawToScreen(
      X, kSeenMarkY,
      Rect{cell * kSeenMarkSize, 0, cell * kSeenMarkSize + kSeenMarkSize, kSeenMarkSize},
      ZDR->SeenMark, false);
}

void TMainform::ClearSeenMarks() {
  for (const int x : {kSeenMarkSkipX, kSeenMarkX}) {
    JFM->DrawToScreen(x, kSeenMarkY,
                      Rect{x, kSeenMarkY, x + kSeenMarkSize, kSeenMarkY + kSeenMarkSize},
                      ZDR->WindowScreen, false);
  }
}

void TMainform::AnimateSeenMark() {
  if (++SeenMarkFrame > 79) SeenMarkFrame = 0;
  DrawSeenMark(nmtugisentaku.Tag != kSkipToChoiceOff ? kSeenMarkSkipX : kSeenMarkX);
}

void TMainform::LoadScript(const std::string& path, int target) {
  ReadScriptFile(files_, path, ScriptReader::Plain, ScrambleKey, ScriptTargetOf(target), Errors());
}

void TMainform::LoadScrambledScript(const std::string& path, int target) {
  ReadScriptFile(files_, path, ScriptReader::Scrambled, ScrambleKey, ScriptTargetOf(target),
                 Errors());
}

void TMainform::LoadScriptFile(const std::string& path, int target) {
  if (IsScrambledName(path, target == 0 ? kKelmoExtensions : kPelorExtensions)) {
    LoadScrambledScript(path, target);
  } else {
    LoadScript(path, target);
  }
}

ScriptTarget TMainform::ScriptTargetOf(int target) {
  return target == 0 ? ScriptTarget{QSN->Lines, QSN->LineIndex}
                     : ScriptTarget{ZDR->Lines, ZDR->LineIndex};
}

}  // namespace murek
