// TMainform: the engine's main window (form Mainform). It owns every engine object, holds
// the state they share (flags, resume point, error channel, main-loop state) and runs the
// main loop AppIdle. GUI thread only.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/flag_store.h"
#include "engine/services/mesflag_file.h"
#include "engine/services/save_record.h"
#include "media/picture.h"
#include "platform/clock.h"
#include "platform/desktop/event_guard.h"
#include "platform/desktop/frame_widget.h"
#include "platform/desktop/idle_driver.h"
#include "platform/desktop/input_device.h"
#include "platform/desktop/menu_item.h"
#include "platform/desktop/message_boxes.h"
#include "platform/desktop/pointer_confinement.h"
#include "platform/desktop/sound.h"
#include "platform/midi_stream.h"
#include "platform/paths.h"
#include "scriptfile/error_channel.h"
#include "scriptfile/script_file.h"

class QContextMenuEvent;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

namespace murek {

class TZDR;
class TQSN;
class TJFM;
class TKOTO;
class TSELECTY;
class TLOOP;
class TENZAN;
class TMidiStream;

// What the engine reaches outside itself; tests hand in doubles.
struct EnginePlatform {
  platform::ProgramFolder Folder;
  platform::Clock& Clock;
  platform::MessageBoxes& Boxes;
  platform::WaveOutput& Waves;
  platform::MediaPlayer& Media;
  platform::MidiPort& Midi;
  platform::Joystick& Joystick;
  platform::PointerConfinement& Pointer;
  // Starts a program with its arguments and waits for it, calling the callback meanwhile;
  // returns its exit status or throws platform::FileError when it cannot start.
  std::function<int(const std::string&, const std::vector<std::string>&,
                    const std::function<void()>&)>
      RunProgram;
  std::function<void(int milliseconds)> Sleep;
  // Opens a web or mail address with the desktop's handler; false when it could not.
  std::function<bool(const std::string&)> OpenUrl;
  // Runs a dialog modally until it closes.
  std::function<void(QDialog&)> ShowModal;
  // Hands the file at a native path to the desktop's opener and returns at once; the callback
  // runs later from the event loop, false when no program opened it.
  std::function<void(const std::string&, std::function<void(bool opened)>)> OpenFile;
};

class TMainform : public QMainWindow {
 public:
  static constexpr int kFlagCount = FlagStore::kFlagCount;
  static constexpr int kMessageFlagCount = kMesFlagCount;
  static constexpr int kHistoryCount = 100;
  static constexpr int kSaveMarkTicksPerSave = 176;
  static constexpr int kChoiceInputBytes = 50;
  // nmtugisentaku.Tag: whether advances are made until the next choice.
  static constexpr int kSkipToChoiceOff = 0;
  static constexpr int kSkipToChoiceOn = 1;
  // States of the main loop's phase machine (Phase), in the system's numbering.
  static constexpr int kPhaseNotStarted = 0;
  static constexpr int kPhaseScreenSettings = 100;  // reads screen.ini
  static constexpr int kPhaseSetup = 110;           // folders, title and options
  static constexpr int kPhaseLoadScenario = 200;    // loads QSN->FileName, finds its label
  static constexpr int kPhaseKelmo = 210;           // runs KELMO lines
  static constexpr int kPhaseFindSection = 300;     // finds the label of a PELOR section
  static constexpr int kPhasePelor = 310;           // runs PELOR lines
  static constexpr int kPhaseTransition = 320;      // steps a screen transition
  static constexpr int kPhaseMessage = 330;         // types message text
  static constexpr int kPhaseTitleReturn = 999;     // back to the title; the loop is stopped

  explicit TMainform(EnginePlatform platform);
  ~TMainform() override;

  // ---- The window, start-up, the main loop and the marks (engine/core/main_u.cpp) ----
  // Start-up and shut-down (the form's creation and destruction events).
  void FormCreate();
  void FormDestroy();
  // Asked to end by a signal (kill, the session's end): every open dialog and box withdrawn
  // as by its cancel, then the window closed; the shut-down writes what it can and says on
  // stderr, not in a box, what it could not.
  void CloseOnSignal();
  // After the start-up: shows the window, runs the application until it closes, then the
  // shut-down; from the first to the last the signals that ask a program to end close it as
  // CloseOnSignal says. The application's exit status.
  int Run();
  // One call of the idle handler: at most one tick. Sets Done to false, always.
  void AppIdle(bool& Done);
  // Milliseconds until AppIdle has work again (for the idle driver).
  int MillisecondsToNextTick();
  void FormPaint();
  void ResetGame();
  void RunFontMaker();
  void ForceForeground();
  // Whether "font\font.bmp" reads as a font sheet; when not, as on a first start, FormCreate
  // runs the font maker, whose own output it is. The sheet read is kept for the first load.
  bool FontSheetInPlace();
  // The start-up asked the application to end.
  bool TerminateRequested() const { return terminateRequested_; }
  // The class library's default error box for an exception that left a handler.
  void ShowException(const std::exception* exception);
  void DrawSaveMark();
  void DrawSeenMark(int X);
  void ClearSeenMarks();
  void AnimateSeenMark();
  // Script readers: fill TQSN::Lines (target 0) or TZDR::Lines (target 1).
  void LoadScript(const std::string& path, int target);
  void LoadScrambledScript(const std::string& path, int target);
  // Reads the KELMO (target 0) or PELOR (target 1) file `path` with the reader its
  // extension asks for: the scrambled one for ".qsx" or ".zdx", without regard to case.
  void LoadScriptFile(const std::string& path, int target);
  // Script files: inside the program folder only.
  bool GameFileExists(const std::string& path) const;
  // The player's advance of a message wait: the icon erased, after a page wait the text
  // too, with the cursor home.
  void EndMessageWait();
  // The history ring: text added to the current line; the next line, emptied.
  void AppendHistory(std::string_view text);
  void NewHistoryLine();
  // The title of the game; the window caption follows it.
  void SetGameTitle(const std::string& title);
  // Offers (or withdraws) the source-view commands.
  void OfferSourceView(bool offered);
  // The resume point's date and time, "yyyy/MM/dd H:mm:ss", whatever the locale.
  std::string DateTimeText() const;
  void InputToFlags(int Up, int Down, int Left, int Right, int Button1, int Button2);
  static bool IsFlagIndex(int number) { return FlagStore::IsFlagIndex(number); }
  static bool IsMessageFlagIndex(int number) { return FlagStore::IsMessageFlagIndex(number); }
  // A scenario that never yields still lets the window live: after this many script lines
  // a tick ends, and the next goes on where it stopped.
  static constexpr int kLinesPerTick = 100000;
  // Plays a named sound without waiting.
  void PlaySound(std::string_view name) { platform_.Waves.Play(name); }
  ErrorChannel Errors() { return {ErrorCode, ErrorText, &files_}; }
  // The flags that TENZAN and TLOOP read and write.
  FlagStore Flags() { return {MessageFlags, NumberFlags, StringFlags}; }
  const platform::PathResolver& Files() const { return files_; }
  // How an error names line `line` of the script at the system path `file`: by the file the
  // player finds on disk.
  std::string ShownPlace(std::string_view file, int line) const {
    return ScriptPlace(files_.Shown(file), line);
  }
  const EnginePlatform& Platform() const { return platform_; }
  const std::string& ApplicationTitle() const { return applicationTitle_; }

  // ---- Choices and the pointer (engine/core/main_u_choice.cpp) ----
  void DrawChoiceCursor();
  void PollChoiceInput();
  // The entry box's key-down (Qt key code) and key-press (character; Enter is 13, which the
  // box then does not get) events while a choice waits.
  void trueinpKeyDown(int Key);
  void trueinpKeyPress(char& Key);
  // The entry box emptied, shown and focused for a choice that now waits, with the input
  // method opened when asked; skip-to-choice mode can no longer be toggled.
  void OpenChoiceInput(bool openInputMethod);
  // The entry box emptied and hidden when the choice ends, the keyboard back to the window.
  void CloseChoiceInput();
  // The window's pointer moves, in 640x480 frame pixels.
  void FormMouseMove(int X, int Y);
  void mn_MouseLookClick(platform::MenuItem& Sender);
  // Frees the pointer if it is confined.
  void ReleasePointer();

  // ---- Keys, buttons, waits and skips (engine/services/main_u_input.cpp) ----
  // The window's pointer presses, in 640x480 frame pixels.
  void FormMouseDown(Qt::MouseButton Button, int X, int Y);
  // Key-downs of the window itself (Qt key code, modifiers), not of its edit boxes; the display
  // key comes from the choice's entry box and the menus too.
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  // Alt+Enter: window or full screen, whatever has the keyboard.
  static bool IsDisplayKey(int Key, Qt::KeyboardModifiers Shift);
  void mn_MousehoverClick(platform::MenuItem& Sender);
  // Skip-to-choice mode on or off, while the message window is shown.
  void nmtugisentakuClick(platform::MenuItem& Sender);
  bool CheckAdvance();
  void StepWindowFade();
  void ShowMessageWindow();
  bool ButtonPressed();
  void PollTransitionSkip();
  void PollTransitionSkipFlag();
  void PollWaitSkip();
  void PollWaitSkipFlag();
  // Poll, Button1, Button2 and Right consumed, poll again: a key still held from a choice
  // does not act on what follows.
  void FlushInput();

  // ---- Sounds and music (engine/services/main_u_sound.cpp); the Boolean ones set the error
  // code and text when they answer false ----
  bool LoadSystemEffect(std::string_view name, std::string_view file);
  bool PlaySystemEffect(std::string_view name);
  bool LoadEffect(std::string_view file);
  bool LoadBgm(std::string_view file);
  bool PlayBgm(int volume);
  bool FadeInBgm();
  bool FadeOutBgm();
  bool StopBgm();
  void StepBgmFade();
  void MCINotify(platform::MediaEnd end);

  // ---- Saves and loads (engine/services/main_u_save.cpp) ----
  void ShowSaveDialog();
  // The save command (mn_Save, and the pop-up's セーブ).
  void mn_SaveClick(platform::MenuItem& Sender);
  // The load command (mn_load, and the pop-up's ロード): resumes the game from a slot the
  // load dialog chose.
  void mn_loadClick();
  // The slot file at the system `Path`, read and checked whole: nothing when it is no
  // regular file, a field is missing or out of range, or its script would leave the game
  // folder.
  std::optional<TSaveRecord> ReadSaveFile(const std::string& Path) const;

  // ---- The player's settings and files, the MIDI and font menus
  // (engine/services/main_u_settings.cpp); their menu items below ----
  void LoadScreenSettings();
  void LoadSettings();
  // A player file left as it was on disk, by its system path: one larger than the engine
  // reads, kept unread; or one that could not be written, or could not be read and was kept
  // so that its data is not lost.
  struct UnsavedFile {
    std::string Path;
    bool TooLarge = false;
    bool operator==(const UnsavedFile&) const = default;
  };
  // Writes the options, the seen flags and the memo; those that were not written.
  std::vector<UnsavedFile> SaveSettings();
  void BuildMidiMenu();
  void BuildFontMenu();
  void LoadFontBitmap();
  std::string SaveFolder() const;

  // ---- Fields, in the system's order ----
  int LastMouseX = 0;
  int LastMouseY = 0;
  int SeenMarkFrame = 0;
  int WindowHideMode = 0;
  int WindowFadeStep = 0;
  std::uint32_t LastTick = 0;
  bool Running = false;
  int ErrorCode = 0;
  std::string ErrorText;
  int Phase = kPhaseNotStarted;
  int YieldNow = 0;
  std::string GameTitle;
  std::string StartScript;
  std::string DataDir;
  MesFlags MessageFlags{};                                   // [0] unused
  std::array<int, kFlagCount + 1> NumberFlags{};             // [0] unused
  std::array<std::string, kFlagCount + 1> StringFlags;       // [0] unused
  std::array<int, kFlagCount + 1> SavedNumberFlags{};        // [0] unused
  std::array<std::string, kFlagCount + 1> SavedStringFlags;  // [0] unused
  int HistoryIndex = 1;
  std::array<std::string, kHistoryCount + 1> HistoryLines;  // [0] unused
  int BgmVolume = 0;
  int BgmFade = 0;
  std::string SaveComment;
  std::string SaveScript;
  std::string SaveLabel;
  int LoadRequested = 0;
  std::string LoadFileName;
  TSaveRecord LoadRecord;  // the slot LoadFileName names, as the load dialog checked it
  std::string CopyrightText;
  int MciLoaded = 0;
  bool SourceViewAllowed = false;
  int ChoiceCursorStep = 0;
  int ScrambleKey = 0;
  int FrameCharCount = 0;
  int SkipActive = 0;
  int FrameDelayPending = 0;
  std::string FontName;
  bool SaveMarkVisible = false;
  int SaveMarkTicks = 0;
  int SkipFlagNumber = 0;
  std::unique_ptr<Picture24> ScreenBitmap;
  std::unique_ptr<TMidiStream> MidiPlayer;

  // The keys and joystick, polled as the old component's state set.
  platform::InputDevice DXInput;
  // Components the loop touches.
  platform::MenuItem nmtugisentaku;
  platform::MenuItem mn_DrawDot;
  platform::MenuItem mn_Save;
  platform::MenuItem mn_load;
  platform::MenuItem mn_memoclose;
  platform::MenuItem mn_MouseLook;
  platform::MenuItem MN_KAIZOUDO;  // window and full-screen switch
  platform::MenuItem mn_16Bit;
  platform::MenuItem mn_24Bit;
  platform::MenuItem mn_32Bit;
  platform::MenuItem MN_SOURCE;
  platform::MenuItem MN_TAGJUMP;
  platform::MenuItem Source_HR;
  platform::MenuItem mn_source_view;
  // ---- The options' menu items, whose check marks are the options, and their clicks
  // (engine/services/main_u_settings.cpp) ----
  platform::MenuItem mn_DrawNomal;
  platform::MenuItem nm_fast;
  platform::MenuItem pop_seenfast;
  platform::MenuItem mn_Mousehover;
  platform::MenuItem mn_keymurek;
  platform::MenuItem mn_keyMIRSK;
  platform::MenuItem nm_resIMEON;
  platform::MenuItem mn_Font;
  platform::MenuItem mn_fontnomal;
  platform::MenuItem mnMIDI;
  platform::MenuItem nmmidiNone;
  // An item made at run time, with the caption it was given.
  struct RunTimeItem {
    std::string Caption;
    std::unique_ptr<platform::MenuItem> Item;
  };
  std::vector<RunTimeItem> FontItems;  // after mn_fontnomal, in the order found
  std::vector<RunTimeItem> MidiItems;  // after nmmidiNone; tag = device index
  // Names of the MIDI output devices, device 0 first; tests hand in their own.
  std::function<std::vector<std::string>()> MidiDeviceNames;
  void MidiDeviceClick(platform::MenuItem& Sender);
  void nmmidiNoneClick(platform::MenuItem& Sender);
  void FindFontFiles(const std::string& Folder, int Attributes, int ClearAttributes,
                     std::vector<std::string>& List, int ClearFirst);
  void FontMenuClick(platform::MenuItem& Sender);
  void mn_fontnomalClick(platform::MenuItem& Sender);
  void mn_32BitClick(platform::MenuItem& Sender);
  void mn_24BitClick(platform::MenuItem& Sender);
  void mn_16BitClick(platform::MenuItem& Sender);
  void mn_DrawNomalClick(platform::MenuItem& Sender);
  void mn_DrawDotClick(platform::MenuItem& Sender);
  void mn_keymurekClick(platform::MenuItem& Sender);
  void mn_keyMIRSKClick(platform::MenuItem& Sender);

  // ---- The menu bar and the pop-up menu (engine/services/main_u_menus.cpp) ----
  QMenuBar* MainMenu = nullptr;
  platform::MenuItem G1;
  platform::MenuItem mn_title;
  platform::MenuItem mn_exit;
  platform::MenuItem Edit1;
  platform::MenuItem mn_smart;
  platform::MenuItem mn_memoopen;
  platform::MenuItem M1;
  platform::MenuItem nm_Memo_Up;
  platform::MenuItem nm_Memo_Doun;
  platform::MenuItem Show1;
  platform::MenuItem N12;
  platform::MenuItem N6;
  platform::MenuItem K1;
  platform::MenuItem Help1;
  platform::MenuItem murek1;
  platform::MenuItem murekN1;
  platform::MenuItem about1;
  platform::MenuItem pop_Save;
  platform::MenuItem pop_load;
  platform::MenuItem pop_title;
  platform::MenuItem pop_smart;
  platform::MenuItem pop_memo;
  platform::MenuItem pop_Memomove;
  platform::MenuItem pop_tugisenntaku;
  platform::MenuItem pop_mainmenu;
  platform::MenuItem pop_kaizoudo;
  platform::MenuItem pop_gameend;
  void mn_titleClick(platform::MenuItem& Sender);
  void mn_exitClick(platform::MenuItem& Sender);
  void nm_fastClick(platform::MenuItem& Sender);
  void nm_resIMEONClick(platform::MenuItem& Sender);
  // ---- The memo panel and the history beside it (engine/services/main_u_memo.cpp) ----
  void FillHistoryList();
  // A line the engine adds to the memo (a script's, the smart response's), whole: the memo's
  // byte limit is on typing.
  void AppendMemoLine(std::string_view line);
  void AppendSmartResponse();
  void mn_smartClick(platform::MenuItem& Sender);
  void mn_memoopenClick(platform::MenuItem& Sender);
  void mn_memocloseClick(platform::MenuItem& Sender);
  void nm_Memo_UpClick(platform::MenuItem& Sender);
  void nm_Memo_DounClick(platform::MenuItem& Sender);
  // ---- Manuals, documents, the script sources and the about box
  // (engine/services/main_u_help.cpp) ----
  // Hands a web or mail address to the desktop, out of full screen first.
  void OpenDocument(const std::string& target);
  void murek1Click(platform::MenuItem& Sender);
  void murekN1Click(platform::MenuItem& Sender);
  void MN_SOURCEClick(platform::MenuItem& Sender);
  void MN_TAGJUMPClick(platform::MenuItem& Sender);
  void about1Click(platform::MenuItem& Sender);
  // ---- The display mode (engine/services/main_u_display.cpp) ----
  // Window or full screen, each call switching.
  void MN_KAIZOUDOClick(platform::MenuItem& Sender);
  // The display's modes enable the depth items; none is ever disabled again.
  void DXDrawInitialize();
  // In full screen the menu bar comes with the pointer at the top and goes below it.
  void AttachMenuAt(int Y);
  void pop_mainmenuClick(platform::MenuItem& Sender);

 private:
  void SetUpMenus();
  // A key of the pop-up menu's shortcuts, which act over the window's boxes too.
  bool IsMenuShortcut(const QKeyEvent& key) const;
  void SetUpMemoPanel();
  bool MemoShown() const;
  // Opening the memo panel: refused while the choice box moves or the panel is open.
  bool OpenMemoPanel();
  void MoveMemoPanel(platform::MenuItem& clicked, platform::MenuItem& partner, int y);
  void PlaceMemoPanel(int y);
  // The bytes the memo's text takes in its file.
  std::size_t MemoLength() const;
  void LeaveFullScreen();
  // The depth of the checked depth item, in bits.
  int CheckedDepth() const;
  QRect windowGeometry_;  // the client area's place and size before full screen
  // Hands the file at the system `path` to the desktop; where it is missing or no program
  // opens it, a box says where it was looked for: at once, or when the opener has ended.
  void OpenProgramFile(const std::string& path);
  // The box for the file at the native path `native`, saying `why` it did not open.
  void TellNotOpened(const std::string& native, std::string_view why);
  bool SourceViewOpen() const;
  // A tag line for a loaded script: its full path, line and label; nothing for "NASI".
  std::string TagLine(const std::string& file, int lineIndex, const std::string& label) const;
  void SetUpOptionItems();
  using ItemClick = void (TMainform::*)(platform::MenuItem& Sender);
  // Makes each item's click call its handler with the item.
  void ConnectClicks(std::initializer_list<std::pair<platform::MenuItem*, ItemClick>> handlers);
  void ShowDialog(QDialog& dialog);
  void ApplySaveRecord(const TSaveRecord& record);
  void DepthClick(platform::MenuItem& clicked);
  void PairClick(platform::MenuItem& clicked, platform::MenuItem& partner);
  bool LoadFontSheet(const std::string& nativePath);
  void LoadMessageFlags(const std::string& path);
  // Damaged seen flags: the box, and every flag clear.
  void MesFlagError();
  void LoadMemo(const std::string& path);
  bool SaveMemo(const std::string& path);
  void LimitMemo(int position, int added);
  // Why a player file could not be read at its last load; empty when it could.
  std::string gameIniReadError_;
  std::string screenIniReadError_;
  std::string mesflagReadError_;
  std::string memoReadError_;
  // Refused at their last load for their length alone.
  bool mesflagTooLarge_ = false;
  bool memoTooLarge_ = false;
  std::string memoBytes_;  // the memo as read, written back while unedited
  QString memoText_;       // what the memo showed of it
  bool limitingMemo_ = false;
  bool memoLimited_ = false;

 public:
  QLineEdit* trueinp;
  QLineEdit* dummy;
  QPlainTextEdit* UMEMO;
  QPlainTextEdit* histlist;
  QMenu* PopupMenu;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void RunPasses();
  bool RunPass();
  bool RunPhase();
  void ClosingSteps();
  // One script line (either language's, or a message line) handled in this tick.
  void CountLine();
  void ShowErrorBox();
  void ReportError();
  void ReportException(const std::exception* exception);
  ScriptTarget ScriptTargetOf(int target);
  bool StopMediaPlayer();
  void ReloadSystemSounds();
  bool SoundError(int code, std::string_view message);
  void ReplaceSlot(std::string_view name, const std::string& path);
  void StartBgm();
  std::vector<UnsavedFile> SaveScreenSettings();
  void ShowUnsaved(const std::vector<UnsavedFile>& unsaved);
  // Shows the frame and makes the hidden boxes, which the window need not wait for to map.
  void CompleteWindow();
  // Shows the window with the title in its frame and waits for its first paint, so that the
  // player sees the title, not black, while start-up goes on.
  void ShowTitleFrame();
  // The window is exposed and the frame painted: what the frame shows is on the screen.
  bool FrameOnScreen() const;
  void SetUpChoiceInput();
  // The display number of the numbered row under the frame's pixel (X, Y); 0 for none.
  int ChoiceRowAt(int X, int Y) const;
  // A click while a choice waits for input.
  void ChoiceMouseDown(Qt::MouseButton Button, int X, int Y);
  // Where the keyboard rests when no menu holds it: the choice's entry box while it shows, else
  // the window, unless a box the player types in has it. A hidden box, a closed menu or the
  // menu bar out of its keyboard mode would keep it otherwise, taking every key, and the
  // window's own keys (the pop-up, the display switch) would stop. Called whenever one of
  // those may let it go.
  void GiveKeyboardBack();
  // Ends the menu bar's keyboard mode, the keyboard going where it rests: as on Windows, leaving
  // the window (deactivated, minimised) ends it, and so do the display switch and the bar going
  // away in full screen. The next key is the game's.
  void EndBarKeyboardMode();
  // The running section counts as seen.
  bool SectionSeen() const;
  // Seen and fast, or simple drawing: the window fade jumps to its end.
  bool FadeAtOnce() const;
  // Hides the message window, or shows it again: the fade turns, from the screen saved at
  // the first hide.
  void ToggleMessageWindow();
  void ForgetFadeScreen();
  // The pointer hidden, or shown again, over the whole screen.
  void HidePointer();
  void ShowPointer();
  // One poll; Down (or else Button1 or Button2, the skip flag set) consumed with a beep.
  bool PollDownSkip();
  bool PollButtonSkip();
  void Terminate();
  // FormCreate from the font maker on; what it leaves undone when it throws stays undone.
  void StartEngine();
  // Start-up cut short: the window stays, empty, with no command but the way out.
  void WithdrawGameCommands();
  std::string ProgramPath(std::string_view relative) const;

  EnginePlatform platform_;
  platform::ExceptionBox previousExceptionBox_;
  platform::PathResolver files_;
  platform::FrameWidget* DXDraw;
  platform::IdleDriver idle_;
  // The title picture, decoded beside the making of the window; nothing when it cannot be.
  std::future<std::optional<Picture24>> title_;
  std::unique_ptr<TZDR> zdr_;
  std::unique_ptr<TQSN> qsn_;
  std::unique_ptr<TJFM> jfm_;
  std::unique_ptr<TKOTO> koto_;
  std::unique_ptr<TSELECTY> selecty_;
  std::unique_ptr<TLOOP> loop_;
  std::unique_ptr<TENZAN> enzan_;
  std::string applicationTitle_;
  bool inTick_ = false;
  int linesThisTick_ = 0;
  bool terminateRequested_ = false;
  bool closingOnSignal_ = false;
  // The standard sheet as start-up checked it, so that its first load does not read it again;
  // none when it could not be read.
  std::optional<Picture8> checkedFontSheet_;
  bool created_ = false;
  // The engine objects exist and the loop is installed: until then, and after the shut-down,
  // the window's keys and pointer act on nothing.
  bool started_ = false;
  bool frameShown_ = false;
  bool pointerConfined_ = false;
  bool pointerHidden_ = false;
  bool fadeScreenSaved_ = false;  // the screen with the message window, for its fade
  int choiceCursorRow_ = -1;      // where the choice cursor was drawn last; -1 none since the box
};

inline TMainform* Mainform = nullptr;

}  // namespace murek
