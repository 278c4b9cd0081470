#include "engine/core/qsn_u.h"

#include <algorithm>

#include "engine/core/main_u.h"

namespace murek {
namespace {

// Index of the command whose keyword equals `token`, after the flag signs; 0 for none.
int FindCommand(std::string_view token) {
  const auto& table = TQSN::CommandTable;
  const auto found = std::find_if(table.begin() + 1, table.end(), [token](std::string_view word) {
    return KeywordEquals(word, token);
  });
  int command = found == table.end() ? 0 : static_cast<int>(found - table.begin());
  if (token.starts_with('$')) command = 13;
  if (token.starts_with('%')) command = 14;
  if (token.starts_with('&')) command = 15;
  return command;
}

}  // namespace

void TQSN::Reset() {
  Lines.clear();
  FileName = "NASI";
  LabelName = "NASI";
  LineIndex = 0;
  ReadMarkFlag = 0;
  Mainform->MessageFlags.fill(0);
  Mainform->NumberFlags.fill(0);
  Mainform->StringFlags.fill("NASI");
}

void TQSN::FindLabel() {
  FindScriptLabel(Lines, LabelName, FileName, ScriptLanguage::Kelmo, LineIndex, Mainform->Errors());
}

void TQSN::ExecuteLine() {
  // Any index outside the lines, not only the one past the end, reads as the end.
  if (LineIndex < 0 || static_cast<std::size_t>(LineIndex) >= Lines.size()) {
    Mainform->Errors().Set(203, FileName + "\n" + std::to_string(LineIndex) + " 行\n\n" +
                                    "KELMO : 解析がファイルの末端まで達しました.\n\r" +
                                    "ラベルのあと文を書いていないか、} を定義し忘れています.");
    return;
  }
  SplitScriptLine(Lines[static_cast<std::size_t>(LineIndex)], Tokens);
  const auto fail = [this](int code, std::string_view message) {
    Mainform->Errors().Set(code, FileName + "\n" + std::to_string(LineIndex) + " 行\n" + Tokens[0] +
                                     "\n\n" + std::string(message));
  };
  switch (FindCommand(Tokens[0])) {
    case 1:  // comment
      ++LineIndex;
      return;
    case 2:
      Mainform->Errors().Set(204, "KELMO : END 命令により終了しました . ");
      return;
    default:
      // The other commands are not built yet.
      fail(206, "KELMO : 定義されていない命令です . ");
      return;
  }
}

}  // namespace murek
