// TQSN, the KELMO interpreter: the loaded scenario script, the line being run and the seen state
// of the PELOR section it entered last. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scriptfile/line_list.h"
#include "scriptfile/script_line.h"

namespace murek {

class TQSN {
 public:
  void Reset();
  // True when `count` tokens hold more than `n` arguments' worth (count > n); else error 205.
  bool CheckArgCount(int count, int n);
  // One entry of game.ini section STRFLAG.
  void LoadStringFlag(int n, const std::string& defaultText);
  void SaveStringFlag(int n, const std::string& text);
  // Finds LabelName in Lines; error 202 when it is missing.
  void FindLabel();
  // Runs the line at LineIndex.
  void ExecuteLine();

  // Blocks (IF, WHILE, else-parts, BREAK, CONTINUE, "}"): each runs the line at LineIndex
  // from Tokens and moves LineIndex itself; a failure sets error 1 and leaves it there.
  void DoIf();
  void DoWhile();
  // After a skipped then-part: opens the else-part when the line just skipped to follows a
  // "} else" line. False, with LOOP->ErrorText set, when no block can be opened any more.
  bool EnterElse();
  // A "}" line; with no open block, the scenario's end.
  void EndBlock();
  void DoBreak();
  void DoContinue();
  // End of the blocks.

  TokenList Tokens;  // of the line being run
  LineList Lines;
  std::string FileName = "NASI";  // full path; "NASI" = no script
  int LineIndex = 0;              // next line to run, from 0; -1 after a failed label search
  std::string LabelName = "NASI";
  int SeenState = -1;    // 1 the running PELOR section counts as seen, -1 not; tests take >= 0
  int ReadMarkFlag = 0;  // message flag set when that section ends; 0 or -1 = none

 private:
  void Fail(int code, std::string_view message);
  int ReadNumber(std::size_t token, int defaultValue) const;
  int ReadNumber(std::size_t token) const;
  bool CheckNumberFlag(int number);
  void StepNumberFlag(int step);
  void SetResumePoint(bool savePoint);
  std::string GameIniPath() const;

  // Commands of the table; each moves LineIndex itself.
  void PassLine();
  void EndScenario();
  void EnterPelor();
  void StartChoice();
  void Jump();
  void IncrementFlag();
  void DecrementFlag();
  void OfferSave();
  void ClearMessageFlags();
  void RandomFlag();
  void Assign();
  void SetKeywordFile();
  void SetCopyright();
  void InKey();
  void OpenSource();
  void StringFlagFromBrackets();
  void StringFlagToLine();
  void SetCaption();
  void StrSave();
  void StrLoad();
  void SavePoint();
  void SlideKeyCheck();

 public:
  // KELMO commands in matching order; a row's index is its command number (0 unused). The
  // rows of the flag signs also take every token that begins with their sign.
  static constexpr auto CommandTable = std::to_array<ScriptCommand<TQSN>>({
      {},
      {"//", 0, &TQSN::PassLine},
      {"END", 0, &TQSN::EndScenario},
      {"PELOR", 3, &TQSN::EnterPelor},
      {"SELECT", 2, &TQSN::StartChoice},
      {"IF", 5, &TQSN::DoIf},
      {"WHILE", 5, &TQSN::DoWhile},
      {"KELMO", 2, &TQSN::Jump},
      {"INC&", 1, &TQSN::IncrementFlag},
      {"DEC&", 1, &TQSN::DecrementFlag},
      {"SAVE", 3, &TQSN::OfferSave},
      {"CLEAR_MESSAGE_FLAG", 0, &TQSN::ClearMessageFlags},
      {"RANDOM&", 2, &TQSN::RandomFlag},
      {"$", 0, &TQSN::Assign},
      {"%", 0, &TQSN::Assign},
      {"&", 0, &TQSN::Assign},
      {"}", 0, &TQSN::EndBlock},
      {"BREAK", 0, &TQSN::DoBreak},
      {"CONTINUE", 0, &TQSN::DoContinue},
      {"KEYWORD_FILE", 1, &TQSN::SetKeywordFile},
      {"COPYRIGHT", 1, &TQSN::SetCopyright},
      {"IN_KEY", 6, &TQSN::InKey},
      {"OPENSOURCE", 1, &TQSN::OpenSource},
      {"EX_$_IN", 2, &TQSN::StringFlagFromBrackets},
      {"EX_$_OUT", 1, &TQSN::StringFlagToLine},
      {"CAPTION", 1, &TQSN::SetCaption},
      {"STR_SAVE", 1, &TQSN::StrSave},
      {"STR_LOAD", 2, &TQSN::StrLoad},
      {"SAVE_POINT", 3, &TQSN::SavePoint},
      {"SLIDE_KEY_CHK", 1, &TQSN::SlideKeyCheck},
  });

 private:
  std::uint32_t randomState_ = 0;  // one generator for the engine's life, never seeded
};

inline TQSN* QSN = nullptr;

}  // namespace murek
