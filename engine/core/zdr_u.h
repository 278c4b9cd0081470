// The PELOR interpreter and the owner of the display state the drawing units share: the
// screen pages, the message window, its text area, the system pictures and the two script
// waits. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scriptfile/line_list.h"
#include "scriptfile/script_line.h"
#include "media/picture.h"
#include "fontmaker/sheet_layout.h"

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

  // PELOR keywords in matching order; a keyword's index is its command number (0 unused).
  static constexpr std::array<std::string_view, 73> CommandTable = {
      "",
      "//",
      "@WIN_SET",
      "@WIN_OPEN",
      "@WIN_CLOSE",
      "@GRAPH_LOAD",
      "@GRAPH_DRAW",
      "@WIN_RESET",
      "@MOZI_SPEED",
      "}",
      "@MEMO",
      "@BGM_WAV_LOAD",
      "@BGM_WAV_PLAY",
      "@BGM_WAV_STOP",
      "@BGM_WAV_FADEPLAY",
      "@BGM_WAV_FADESTOP",
      "@WIN",
      "@WAIT",
      "@EFFECT_WAV_LOAD",
      "@EFFECT_WAV_PLAY",
      "@EFFECT_SYSTEM_PLAY",
      "@MAKE_URL",
      "@OPEN_URL",
      "@CHANGE_SYSTEM_WINGRAPH",
      "@CHANGE_SYSTEM_EFFECT",
      "@MOZI_CLEAR_ALL",
      "@MOZI_CLEAR",
      "@GRAPH_P_LOAD",
      "@GRAPH_J_LOAD",
      "@GRAPH_B_LOAD",
      "@GRAPH_F_COPY",
      "@GRAPH_R_COPY",
      "@GRAPH_X_COPY",
      "@TURN",
      "@TURN_ALPHA",
      "@WIN_OPEN_A",
      "@WIN_CLOSE_A",
      "@TURN_UP",
      "@TURN_DOWN",
      "@TURN_RIGHT",
      "@TURN_LEFT",
      "@TURN_GUNYA",
      "@BGM_MCI_LOAD",
      "@BGM_MCI_PLAY",
      "@BGM_MCI_STOP",
      "@TURN_UP_S",
      "@TURN_DOWN_S",
      "@TURN_RIGHT_S",
      "@TURN_LEFT_S",
      "@TURN_CENTER_CR",
      "@TURN_CENTER_RC",
      "@TURN_CENTER_CU",
      "@TURN_CENTER_UC",
      "@BGM_MCI_LOAD_X",
      "@TURN_CENTER_CRU",
      "@TURN_CENTER_RUC",
      "@EX_$_OUT",
      "@WIN_XY",
      "@TURN_BLIND_UP",
      "@TURN_BLIND_DOWN",
      "@TURN_BLIND_RIGHT",
      "@TURN_BLIND_LEFT",
      "@TURN_YURE_UD",
      "@TURN_YURE_LR",
      "@TURN_YURE_UDLR",
      "@GRAPH_CHR_LOAD",
      "@TURN_FLASH_PLAY",
      "@WAIT2",
      "@STOCK_TO_COPY",
      "@STOCK_FROM_COPY",
      "@BGM_MIDI_LOAD",
      "@BGM_MIDI_PLAY",
      "@BGM_MIDI_STOP",
  };

  static constexpr int kWindowGraphicWidth = 2 * kScreenWidth;  // colour left, mask right
  // The smallest sheets holding every character and every custom glyph.
  static constexpr int kFontSheetWidth = fontmaker::kSheetWidth;
  static constexpr int kFontSheetHeight = fontmaker::kSheetHeight;
  static constexpr int kGaijiSheetSide = 200;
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
  int WaitMode = 0;         // 0 timed, 1 until advance, 2 timed and an advance ends it
  int LinesModified = 0;    // 1 once the message renderer rewrote a line of Lines
  int WindowX = 0;          // text area, screen pixels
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
  Picture24& SystemPicture(std::size_t index);
  void RunCommand(int command);
  bool SeenAndFast() const;
  void SetMoziSpeed();
  void EndSection();
  void StartMessage();
  void StartWait();
  void StartTimerWait();
  void MakeUrl();
  void OpenUrl();
  void OpenWindowFading();
  void CloseWindowFading();
  void StringFlagToLine();
  void SetWindowXY();

  // Picture, page, transition and sound commands, by keyword: until the drawing and music
  // units they drive are built they do the least that keeps a script running.
  void BgmWavLoad();
  void BgmWavPlay();
  void BgmWavStop();
  void BgmWavFadeplay();
  void BgmWavFadestop();
  void EffectWavLoad();
  void EffectWavPlay();
  void EffectSystemPlay();
  void ChangeSystemEffect();
  void GraphPLoad();
  void GraphJLoad();
  void GraphBLoad();
  void GraphFCopy();
  void GraphRCopy();
  void GraphXCopy();
  void Turn();
  void TurnAlpha();
  void TurnUp();
  void TurnDown();
  void TurnRight();
  void TurnLeft();
  void TurnGunya();
  void BgmMciLoad();
  void BgmMciPlay();
  void BgmMciStop();
  void TurnUpS();
  void TurnDownS();
  void TurnRightS();
  void TurnLeftS();
  void TurnCenterCr();
  void TurnCenterRc();
  void TurnCenterCu();
  void TurnCenterUc();
  void BgmMciLoadX();
  void TurnCenterCru();
  void TurnCenterRuc();
  void TurnBlindUp();
  void TurnBlindDown();
  void TurnBlindRight();
  void TurnBlindLeft();
  void TurnYureUd();
  void TurnYureLr();
  void TurnYureUdlr();
  void GraphChrLoad();
  void TurnFlashPlay();
  void StockToCopy();
  void StockFromCopy();
  void BgmMidiLoad();
  void BgmMidiPlay();
  void BgmMidiStop();

  bool linesRewritten_ = false;  // a line of Lines was replaced since the file was loaded
  int replaceChain_ = 0;         // @EX_$_OUT replacements in a row without a line passed
};

inline TZDR* ZDR = nullptr;

}  // namespace murek
