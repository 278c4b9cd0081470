// The KELMO interpreter: the loaded scenario script, the line being run and the seen state
// of the PELOR section it entered last. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/line_list.h"
#include "engine/core/script_line.h"

namespace murek {

class TQSN {
 public:
  void Reset();
  // Finds LabelName in Lines; error 202 when it is missing.
  void FindLabel();
  // Runs the line at LineIndex.
  void ExecuteLine();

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
};

inline TQSN* QSN = nullptr;

}  // namespace murek
