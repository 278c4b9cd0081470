// TKOTO, the message text renderer: types the lines of a message block into the message window
// with the bitmap font and runs its waits. One instance, made and freed by the main window.
#pragma once

#include <string>
#include <string_view>

#include "media/picture.h"
#include "scriptfile/script_line.h"

namespace murek {

class TKOTO {
 public:
  void Reset();
  void HomeCursor();
  // Types text of the message block (phase 330).
  void Step();
  // Moves to the block's next line: a line to type, a comment passed, or the block's end.
  void NextLine();
  // Handles one character or one code of the current line.
  void DrawNextChar();
  // The font sheet's cell at (CellX, CellY) blended onto the screen at (X, Y).
  void DrawGlyph(int X, int Y, int CellX, int CellY, int R, int G, int B);
  // Custom glyph Number (0-99) blended onto the screen at (X, Y).
  void DrawGaiji(int X, int Y, int R, int G, int B, int Number);
  // "－" for a negative number, then each digit full-width.
  static std::string NumberToWide(int Number);
  void AnimateWaitIcon();
  void DrawNextIcon();
  void DrawPageIcon();
  void DrawCafeIcon();
  void EraseWaitIcon();

  static constexpr int kCafeAfterTicks = 1800;
  // The wait the typed text stopped at (WaitState).
  static constexpr int kWaitNone = 0;
  static constexpr int kWaitClick = 1;  // ">": the text goes on after it
  static constexpr int kWaitPage = 2;   // "#" or a full window: the text is erased at its end
  // Flag text inserted into one line: a string flag holding its own code would grow the
  // line for ever.
  static constexpr int kInsertionLimit = 1000;

  int ColorR = 255;  // text colour, 0-255 each
  int ColorG = 255;
  int ColorB = 255;
  int CharPos = 0;     // byte index of the next byte to handle in the current line
  int LineActive = 0;  // 1 while the current line is typed; 0 fetch the next one
  TokenList Tokens;    // of the fetched line, only to classify it
  int WaitState = kWaitNone;
  int IconFrame = 0;   // wait icon animation counter
  int IdleFrames = 0;  // ticks spent in the current wait
  int CursorX = 20;    // screen position of the next character cell
  int CursorY = 0;
  // A line-start character past the right edge hangs there instead of starting a line.
  static constexpr int kHangNone = 0;
  static constexpr int kHangDone = 1;     // one has hung: the next character starts a line
  static constexpr int kHangPending = 2;  // one hangs past the right edge now
  int HangState = kHangNone;
  int Speed = 0;      // ticks between characters; 0 a batch a tick; negative all at once
  int TickCount = 0;  // calls since the last character was drawn

 private:
  void TypeCharacter(std::string_view line);
  // Carries out the code `code`, CharPos past it; false when it ended in an error.
  bool RunCode(char code, std::string_view line);
  // The text between the opening byte (just passed) and `closing`, whose position goes to
  // `end`; false with error `missing` when the line holds no closing byte.
  bool Between(std::string_view line, char closing, int missing, std::string_view message,
               std::string_view& between, std::size_t& end);
  bool InsertFlagText(std::string_view line, std::size_t end, const std::string& text);
  bool SetColour(std::string_view line);
  bool TypeGaiji(std::string_view line);
  void StartNewLine();
  void StartWait(int kind);
  void YieldAfterCharacter();
  void TestPageFull();
  void DrawIcon(const Picture24& strip, int frame);
  void Fail(int code, std::string_view message);

  int insertions_ = 0;  // flag texts inserted into the current line
};

inline TKOTO* KOTO = nullptr;

}  // namespace murek
