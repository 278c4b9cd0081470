#include "engine/display/kotodama_u.h"

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "scriptfile/script_line.h"

namespace murek {

void TKOTO::Reset() { WaitState = 0; }
// The cursor moves only once text is typed, which is not built yet.
void TKOTO::HomeCursor() {}

// Typing is not built yet: every line of a message block is passed untyped, so the block
// ends at once and the section goes on after it.
void TKOTO::Step() {
  NextLine();
  LineActive = 0;
}

void TKOTO::NextLine() {
  TZDR& zdr = *ZDR;
  CharPos = 0;
  ++zdr.LineIndex;
  if (static_cast<std::size_t>(zdr.LineIndex) >= zdr.Lines.size()) {
    Mainform->Errors().Set(401, ScriptPlace(zdr.FileName, zdr.LineIndex) +
                                    "\n"
                                    "解析がファイルの末端まで達しました. ( PELOR@WIN ) .\n\r"
                                    "@WIN のあと文を書いていないか、｝ を定義し忘れています .");
    return;
  }
  SplitScriptLine(zdr.Lines[static_cast<std::size_t>(zdr.LineIndex)], Tokens);
  if (Tokens.empty()) Tokens.push_back("//");
  if (Tokens[0].starts_with("}")) {
    ++zdr.LineIndex;
    Mainform->Phase = TMainform::kPhasePelor;
  } else if (!Tokens[0].starts_with("//")) {
    LineActive = 1;
  }
}

void TKOTO::AnimateWaitIcon() {}
void TKOTO::EraseWaitIcon() {}

}  // namespace murek
