// The block lines of the KELMO interpreter: IF, WHILE, their closing "}", BREAK and
// CONTINUE, on the block stack of TLOOP.
#include <string>
#include <string_view>

#include "engine/core/loop_u.h"
#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

std::string_view Token(const TQSN& qsn, std::size_t index) {
  return index < qsn.Tokens.size() ? std::string_view(qsn.Tokens[index]) : std::string_view();
}

// The condition of an IF (kind 1) or WHILE (kind 2) line: 1, 0 or -1.
int Condition(const TQSN& qsn, int kind) {
  const int result = LOOP->Compare(Token(qsn, 1), Token(qsn, 2), Token(qsn, 3));
  return result < 0 ? result : LOOP->ApplyMode(Token(qsn, 4), result, kind);
}

// Closes the IF and else-parts above the innermost loop; false when no loop is open (the
// closed blocks stay closed).
bool CloseToLoop() {
  while (LOOP->TopKind() == blkIf || LOOP->TopKind() == blkElse) LOOP->Pop();
  return LOOP->TopKind() == blkWhile;
}

}  // namespace

void TQSN::DoIf() {
  const int result = Condition(*this, 1);
  if (result < 0) return Fail(1, LOOP->ErrorText);
  if (result == 1) {
    if (!LOOP->Push(blkIf)) return Fail(1, LOOP->ErrorText);
    ++LineIndex;
    return;
  }
  const int next = LOOP->SkipBlock(LineIndex + 1);
  if (next < 0) return Fail(1, LOOP->ErrorText);
  const int ifLine = LineIndex;
  LineIndex = next;
  if (!EnterElse()) {
    LineIndex = ifLine;
    Fail(1, LOOP->ErrorText);
  }
}

bool TQSN::EnterElse() {
  const int closing = LineIndex - 1;
  if (closing < 0 || static_cast<std::size_t>(closing) >= Lines.size()) return true;
  TokenList tokens;
  SplitScriptLine(Lines[static_cast<std::size_t>(closing)], tokens);
  // "else", "ELSE", "elsewhere": the first four bytes decide.
  if (tokens.size() < 2 || !KeywordStartsWith(tokens[1], "else")) return true;
  return LOOP->Push(blkElse);
}

void TQSN::DoWhile() {
  const int result = Condition(*this, 2);
  if (result < 0) return Fail(1, LOOP->ErrorText);
  if (result == 1) {
    if (!LOOP->Push(blkWhile, LineIndex)) return Fail(1, LOOP->ErrorText);
    ++LineIndex;
    return;
  }
  const int next = LOOP->SkipBlock(LineIndex + 1);
  if (next < 0) return Fail(1, LOOP->ErrorText);
  LineIndex = next;
}

void TQSN::EndBlock() {
  if (LOOP->Depth == 0) {
    Mainform->Errors().Set(
        1, Mainform->ShownPlace(FileName, LineIndex) + "スクリプト(TIRVA) の解析を終了しました.");
    return;
  }
  if (Tokens.size() >= 2 && KeywordStartsWith(Tokens[1], "else")) {
    if (LOOP->TopKind() == blkElse) return Fail(1, "すでに else 文が定義されています.");
    if (LOOP->TopKind() == blkWhile) return Fail(1, "While 文で else は使用できません.");
    // The then-part ran: the else-part is passed over.
    LOOP->Pop();
    const int next = LOOP->SkipBlock(LineIndex + 1);
    if (next < 0) return Fail(1, LOOP->ErrorText);
    LineIndex = next;
    return;
  }
  if (LOOP->TopKind() == blkWhile) {
    // The WHILE line runs again and tests its condition afresh.
    LineIndex = LOOP->TopLine();
    LOOP->Pop();
    return;
  }
  LOOP->Pop();
  ++LineIndex;
}

void TQSN::DoBreak() {
  if (!CloseToLoop()) return Fail(1, "WHILE 文が定義されていません(BREAKエラー)");
  const int whileLine = LOOP->TopLine();
  LOOP->Pop();
  const int next = LOOP->SkipBlock(whileLine + 1);
  if (next < 0) return Fail(1, LOOP->ErrorText);
  LineIndex = next;
}

void TQSN::DoContinue() {
  if (!CloseToLoop()) return Fail(1, "WHILE 文が定義されていません(CONTINUE エラー)");
  LineIndex = LOOP->TopLine();
  LOOP->Pop();
}

}  // namespace murek
