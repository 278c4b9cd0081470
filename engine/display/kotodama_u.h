// The message text renderer: types the lines of a message block into the message window
// with the bitmap font and runs its waits. One instance, made and freed by the main window.
#pragma once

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
  void AnimateWaitIcon();
  void EraseWaitIcon();

  int ColorR = 255;  // text colour, 0-255 each
  int ColorG = 255;
  int ColorB = 255;
  int CharPos = 0;     // byte index of the next byte to handle in the current line
  int LineActive = 0;  // 1 while the current line is typed; 0 fetch the next one
  TokenList Tokens;    // of the fetched line, only to classify it
  int WaitState = 0;   // 0 none, 1 click wait, 2 page wait
  int IconFrame = 0;   // wait icon animation counter
  int IdleFrames = 0;  // ticks spent in the current wait
  int CursorX = 20;    // screen position of the next character cell
  int CursorY = 0;
  int HangState = 0;  // 0 normal, 2 a character hangs past the right edge, 1 one has hung
  int Speed = 0;      // ticks between characters; 0 a batch a tick; negative all at once
  int TickCount = 0;  // calls since the last character was drawn
};

inline TKOTO* KOTO = nullptr;

}  // namespace murek
