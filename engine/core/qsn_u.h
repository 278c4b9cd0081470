// The KELMO interpreter: the loaded scenario script, the line being run and the seen state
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

  // KELMO keywords in matching order; a keyword's index is its command number (0 unused).
  // clang-format off
  static constexpr std::array<std::string_view, 30> CommandTable = {
      "",
      "//", "END", "PELOR", "SELECT", "IF",  // 1-5
      "WHILE", "KELMO", "INC&", "DEC&", "SAVE",  // 6-10
      "CLEAR_MESSAGE_FLAG", "RANDOM&", "$", "%", "&",  // 11-15
      "}", "BREAK", "CONTINUE", "KEYWORD_FILE", "COPYRIGHT",  // 16-20
      "IN_KEY", "OPENSOURCE", "EX_$_IN", "EX_$_OUT", "CAPTION",  // 21-25
      "STR_SAVE", "STR_LOAD", "SAVE_POINT", "SLIDE_KEY_CHK",  // 26-29
  };
  // clang-format on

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
  void EnterPelor();
  void StartChoice();
  void Jump();
  void SetResumePoint(bool savePoint);
  void StringFlagFromBrackets();
  void StringFlagToLine();
  void RunCommand(int command);
  std::string GameIniPath() const;

  std::uint32_t randomState_ = 0;  // one generator for the engine's life, never seeded
};

inline TQSN* QSN = nullptr;

}  // namespace murek
