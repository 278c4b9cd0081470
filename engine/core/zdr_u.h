// TZDR, the PELOR interpreter and the owner of the display state the drawing units share: the
// screen pages, the message window, its text area, the system pictures and the two script
// waits. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fontmaker/sheet_layout.h"
#include "media/picture.h"
#include "scriptfile/line_list.h"
#include "scriptfile/script_line.h"

namespace murek {

class TZDR {
 public:
  // Creates the pages and checks the system pictures of the program folder; a missing one
  // sets an error that the first tick reports.
  TZDR();
  void Reset();
  // Ends both script waits, @WAIT and @WAIT2.
  void ClearWaits();
  // Resets the message renderer and puts the text cursor at (20, 0) of the screen, as a
  // game reset does, with no tick counted and nothing hanging.
  void ResetMessageText();
  // Finds LabelName in Lines; error 103 when it is missing.
  void FindLabel();
  // Runs the line at LineIndex.
  void ExecuteLine();
  // True when `count` tokens hold more than `n` arguments' worth (count > n); else error 106.
  bool CheckArgCount(int count, int n);
  // Error 107 when the window is open.
  void CheckWindowClosed();
  void OpenWindow();
  void CloseWindow();
  // Stores the text area, then tests it (errors 107, 108) or homes the text cursor.
  void SetWindowRect(int x, int y, int width, int height);
  // Loads the window graphic `name` (no extension) of the game folder; false with the error
  // set when it cannot, the old graphic kept.
  bool ChangeSystemWindow(const std::string& name);
  // The loading rule of the window graphic for `path` without extension: ".png", else ".pnx",
  // appended to `path`. A graphic that cannot be read or is smaller than 1280x480 is
  // refused, and the old one stays. Also the rule of the default graphic at every reset.
  bool LoadWindowGraphic(std::string& path);
  // Writes the internet shortcut url\<name>.url of the game folder.
  void MakeUrlFile(const std::string& name, const std::string& address);
  void ReloadSystemPictures();
  // Replaces line `index` of Lines; the section's end then has the file read again.
  void RewriteLine(std::size_t index, std::string_view line);
  // The running section counts as seen and fast display is on.
  bool SeenAndFast() const;

  static constexpr int kWindowGraphicWidth = 2 * kScreenWidth;  // colour left, mask right
  // The smallest sheets holding every character and every custom glyph.
  static constexpr int kFontSheetWidth = fontmaker::kSheetWidth;
  static constexpr int kFontSheetHeight = fontmaker::kSheetHeight;
  static constexpr int kGaijiSheetSide = 200;
  // How a @WAIT ends (WaitMode).
  static constexpr int kWaitTimed = 0;           // after its ticks only
  static constexpr int kWaitUntilAdvance = 1;    // "*": at an advance only
  static constexpr int kWaitTimedOrAdvance = 2;  // after its ticks or at an advance
  // The message of a font sheet that is missing or cannot be read; its path follows.
  static constexpr std::string_view kFontFileMissing =
      "ファイルが見つかりません .\n\r\n\r"
      "フォントファイルの作成に失敗、または作成をキャンセルされました .\n\r"
      "ディスクの空き容量等をチェックして、もう一度プログラムを起動してみてください .\n\r";

  TokenList Tokens;  // of the line being run
  LineList Lines;
  int LineIndex = 0;              // next line to run, from 0; -1 after a failed label search
  std::string FileName = "NASI";  // full path; "NASI" = load again at the next section command
  std::string LabelName = "NASI";
  std::uint8_t WindowOpen = 0;  // 1 while the message window is open
  int ShownPage = 1;            // 1: PageA on screen, PageB the back page; 2: the reverse
  Picture24 SeenMark;           // system\mita.bmp
  Picture24 SelectPicture;      // system\select.bmp, parts of the choice box
  Picture24 PageIcon;           // system\page.bmp, page-wait icon strip
  Picture24 NextIcon;           // system\next.bmp, click-wait icon strip
  Picture24 CafeIcon;           // system\cafe.bmp, long-idle icon strip
  Picture24 SaveIcon;           // system\save.bmp, save-point mark
  Picture8 FontBitmap;          // font sheet in use
  Picture8 GaijiBitmap;         // font\gaiji.bmp, custom glyphs
  Picture24 PageA;
  Picture24 PageB;
  Picture24 WindowScreen;   // front page with the window composed over it, without text
  Picture24 WindowGraphic;  // message window: colour left half, mask right half
  Picture24 StockPage;      // spare page
  int WaitFrames = 0;       // ticks left of a @WAIT; active while above 0
  int WaitMode = kWaitTimed;
  int LinesModified = 0;  // 1 once the message renderer rewrote a line of Lines
  int WindowX = 0;        // text area, screen pixels
  int WindowY = 0;
  int WindowWidth = 100;
  int WindowHeight = 100;
  int Indent = 0;                     // hanging indent of message text, pixels
  int TimerWaitActive = 0;            // 1 while a @WAIT2 runs
  std::uint32_t TimerWaitStart = 0;   // timeGetTime at its start
  std::uint32_t TimerWaitLength = 0;  // ms; a negative script value counts as 0
  int TimerWaitClickable = 0;         // 1 when an advance ends the @WAIT2

  // The page on show, and the one that receives new pictures.
  Picture24& FrontPage() { return ShownPage == 1 ? PageA : PageB; }
  Picture24& BackPage() { return ShownPage == 1 ? PageB : PageA; }

 private:
  void TokenError(int code, std::string_view message);
  void PathError(int code, const std::string& path, std::string_view message);
  // File and line, then the message.
  void ShortError(int code, std::string_view message);
  Picture24& SystemPicture(std::size_t index);

  // Commands of the table; each moves LineIndex itself.
  // A comment.
  void PassLine();
  // Commands of the system that this engine does not carry: error 3.
  void Refuse();
  void OpenWindowAtOnce();
  void CloseWindowAtOnce();
  void ResetWindow();
  void SetMoziSpeed();
  void EndSection();
  void AppendMemo();
  void BgmWavLoad();
  void BgmWavPlay();
  void BgmWavStop();
  void BgmWavFadeplay();
  void BgmWavFadestop();
  void StartMessage();
  void StartWait();
  void EffectWavLoad();
  void EffectWavPlay();
  void EffectSystemPlay();
  void MakeUrl();
  void OpenUrl();
  void ChangeWindowGraphic();
  void ChangeSystemEffect();
  void OpenWindowFading();
  void CloseWindowFading();
  void StringFlagToLine();
  void SetWindowXY();
  void StartTimerWait();
  // Picture, page, transition and music commands; those that serve several keywords tell
  // them apart by the command number.
  void LoadPicture();
  void CopyFrontToBack();
  void TranslucentCopy();
  void TurnPage();
  void StartTransition();
  void StockToCopy();
  void StockFromCopy();
  void BgmMciLoad();
  void BgmMciLoadX();
  void LoadMci(const std::string& path);
  void BgmMciPlay();
  void BgmMciStop();
  void BgmMidiLoad();
  void BgmMidiPlay();
  void BgmMidiStop();

 public:
  // PELOR commands in matching order; a row's index is its command number (0 unused).
  static constexpr auto CommandTable = std::to_array<ScriptCommand<TZDR>>({
      {},
      {"//", 0, &TZDR::PassLine},
      {"@WIN_SET", 0, &TZDR::Refuse},
      {"@WIN_OPEN", 0, &TZDR::OpenWindowAtOnce},
      {"@WIN_CLOSE", 0, &TZDR::CloseWindowAtOnce},
      {"@GRAPH_LOAD", 0, &TZDR::Refuse},
      {"@GRAPH_DRAW", 0, &TZDR::Refuse},
      {"@WIN_RESET", 0, &TZDR::ResetWindow},
      {"@MOZI_SPEED", 1, &TZDR::SetMoziSpeed},
      {"}", 0, &TZDR::EndSection},
      {"@MEMO", 1, &TZDR::AppendMemo},
      {"@BGM_WAV_LOAD", 1, &TZDR::BgmWavLoad},
      {"@BGM_WAV_PLAY", 1, &TZDR::BgmWavPlay},
      {"@BGM_WAV_STOP", 0, &TZDR::BgmWavStop},
      {"@BGM_WAV_FADEPLAY", 0, &TZDR::BgmWavFadeplay},
      {"@BGM_WAV_FADESTOP", 0, &TZDR::BgmWavFadestop},
      {"@WIN", 1, &TZDR::StartMessage},
      {"@WAIT", 1, &TZDR::StartWait},
      {"@EFFECT_WAV_LOAD", 1, &TZDR::EffectWavLoad},
      {"@EFFECT_WAV_PLAY", 0, &TZDR::EffectWavPlay},
      {"@EFFECT_SYSTEM_PLAY", 1, &TZDR::EffectSystemPlay},
      {"@MAKE_URL", 2, &TZDR::MakeUrl},
      {"@OPEN_URL", 1, &TZDR::OpenUrl},
      {"@CHANGE_SYSTEM_WINGRAPH", 1, &TZDR::ChangeWindowGraphic},
      {"@CHANGE_SYSTEM_EFFECT", 2, &TZDR::ChangeSystemEffect},
      {"@MOZI_CLEAR_ALL", 0, &TZDR::Refuse},
      {"@MOZI_CLEAR", 0, &TZDR::Refuse},
      {"@GRAPH_P_LOAD", 4, &TZDR::LoadPicture},
      {"@GRAPH_J_LOAD", 4, &TZDR::LoadPicture},
      {"@GRAPH_B_LOAD", 4, &TZDR::LoadPicture},
      {"@GRAPH_F_COPY", 0, &TZDR::CopyFrontToBack},
      {"@GRAPH_R_COPY", 7, &TZDR::TranslucentCopy},
      {"@GRAPH_X_COPY", 7, &TZDR::TranslucentCopy},
      {"@TURN", 0, &TZDR::TurnPage},
      {"@TURN_ALPHA", 1, &TZDR::StartTransition},
      {"@WIN_OPEN_A", 0, &TZDR::OpenWindowFading},
      {"@WIN_CLOSE_A", 0, &TZDR::CloseWindowFading},
      {"@TURN_UP", 1, &TZDR::StartTransition},
      {"@TURN_DOWN", 1, &TZDR::StartTransition},
      {"@TURN_RIGHT", 1, &TZDR::StartTransition},
      {"@TURN_LEFT", 1, &TZDR::StartTransition},
      {"@TURN_GUNYA", 1, &TZDR::StartTransition},
      {"@BGM_MCI_LOAD", 1, &TZDR::BgmMciLoad},
      {"@BGM_MCI_PLAY", 0, &TZDR::BgmMciPlay},
      {"@BGM_MCI_STOP", 0, &TZDR::BgmMciStop},
      {"@TURN_UP_S", 1, &TZDR::StartTransition},
      {"@TURN_DOWN_S", 1, &TZDR::StartTransition},
      {"@TURN_RIGHT_S", 1, &TZDR::StartTransition},
      {"@TURN_LEFT_S", 1, &TZDR::StartTransition},
      {"@TURN_CENTER_CR", 1, &TZDR::StartTransition},
      {"@TURN_CENTER_RC", 1, &TZDR::StartTransition},
      {"@TURN_CENTER_CU", 1, &TZDR::StartTransition},
      {"@TURN_CENTER_UC", 1, &TZDR::StartTransition},
      {"@BGM_MCI_LOAD_X", 2, &TZDR::BgmMciLoadX},
      {"@TURN_CENTER_CRU", 1, &TZDR::StartTransition},
      {"@TURN_CENTER_RUC", 1, &TZDR::StartTransition},
      {"@EX_$_OUT", 1, &TZDR::StringFlagToLine},
      {"@WIN_XY", 4, &TZDR::SetWindowXY},
      {"@TURN_BLIND_UP", 1, &TZDR::StartTransition},
      {"@TURN_BLIND_DOWN", 1, &TZDR::StartTransition},
      {"@TURN_BLIND_RIGHT", 1, &TZDR::StartTransition},
      {"@TURN_BLIND_LEFT", 1, &TZDR::StartTransition},
      {"@TURN_YURE_UD", 1, &TZDR::StartTransition},
      {"@TURN_YURE_LR", 1, &TZDR::StartTransition},
      {"@TURN_YURE_UDLR", 1, &TZDR::StartTransition},
      {"@GRAPH_CHR_LOAD", 3, &TZDR::LoadPicture},
      {"@TURN_FLASH_PLAY", 1, &TZDR::StartTransition},
      {"@WAIT2", 2, &TZDR::StartTimerWait},
      {"@STOCK_TO_COPY", 0, &TZDR::StockToCopy},
      {"@STOCK_FROM_COPY", 0, &TZDR::StockFromCopy},
      {"@BGM_MIDI_LOAD", 1, &TZDR::BgmMidiLoad},
      {"@BGM_MIDI_PLAY", 0, &TZDR::BgmMidiPlay},
      {"@BGM_MIDI_STOP", 0, &TZDR::BgmMidiStop},
  });

 private:
  bool linesRewritten_ = false;  // a line of Lines was replaced since the file was loaded
  int replaceChain_ = 0;         // @EX_$_OUT replacements in a row without a line passed
  int command_ = 0;              // number of the command being run
};

inline TZDR* ZDR = nullptr;

}  // namespace murek
