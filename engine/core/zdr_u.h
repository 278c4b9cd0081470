// The PELOR interpreter and the owner of the display state the drawing units share: the
// screen pages, the message window, its text area, the system pictures and the two script
// waits. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/line_list.h"
#include "engine/core/script_line.h"
#include "engine/display/picture.h"

namespace murek {

class TZDR {
 public:
  void Reset();
  // Finds LabelName in Lines; error 103 when it is missing.
  void FindLabel();
  // Runs the line at LineIndex.
  void ExecuteLine();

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

  TZDR()
      : PageA(kScreenWidth, kScreenHeight),
        PageB(kScreenWidth, kScreenHeight),
        WindowScreen(kScreenWidth, kScreenHeight),
        WindowGraphic(kWindowGraphicWidth, kScreenHeight),
        StockPage(kScreenWidth, kScreenHeight) {}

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
  int Indent = 0;                    // hanging indent of message text, pixels
  int TimerWaitActive = 0;           // 1 while a @WAIT2 runs
  std::uint32_t TimerWaitStart = 0;  // timeGetTime at its start
  std::uint32_t TimerWaitLength =
      0;                       // ms, compared unsigned: a negative script value never runs out
  int TimerWaitClickable = 0;  // 1 when an advance ends the @WAIT2
};

inline TZDR* ZDR = nullptr;

}  // namespace murek
