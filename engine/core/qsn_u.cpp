/*
 * Runs the lines of a Kelmo script, one per ExecuteLine call. The line is checked and split into
 * Tokens, and its first token is looked up in CommandTable. The argument count is checked, then
 * the entry's member function runs. Most handlers end by advancing LineIndex. A handler that fails
 * calls Fail and returns early, so LineIndex stays on the failing line with the error set on
 * Mainform. Handlers share Mainform's message, number and string flag arrays with the choice code
 * in SELECTY, the section reader in ZDR and the expression evaluator in ENZAN. Only string flags
 * persist, in game.ini's STRFLAG section.
 */
#include "engine/core/qsn_u.h"

#include <QCursor>

#include <algorithm>
#include <cstdio>

#include "engine/core/enzan_u.h"
#include "engine/core/loop_u.h"
#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "scriptfile/script_file.h"

namespace murek {
namespace {

// A token beginning with a flag sign is an assignment whatever follows, the sign alone its
// keyword; else the command whose keyword equals the token; 0 for none.
int FindCommand(std::string_view token) {
  const bool assignment =
      token.starts_with('$') || token.starts_with('%') || token.starts_with('&');
  // For example, "$5=1" is looked up as "$", while "JUMP" is looked up whole.
  return FindKeyword<TQSN>(TQSN::CommandTable, assignment ? token.substr(0, 1) : token);
}

constexpr std::string_view kFlagOutOfRange = "代入先数字フラグが範囲を超えています( TIRVA ).";
constexpr std::string_view kStringFlagOutOfRange =
    "KELMO : 文字列フラグの番号が範囲を超えています . ";

// The file lookup of the commands that name a file of the game folder.
std::string LookUpGameFile(std::string_view name, const FileExtensions& extensions) {
  const TMainform& form = *Mainform;
  return LookUpFile(name, form.DataDir, extensions,
                    [&form](const std::string& path) { return form.GameFileExists(path); });
}

// Position of the first `byte` that is a character of its own, not a trail byte.
std::size_t FindCharacter(std::string_view line, char byte) {
  // Stepping by whole characters keeps a trail byte equal to '[' or ']' inside a double-byte
  // character from being taken as the bracket.
  for (std::size_t pos = 0; pos < line.size(); pos += platform::CharLengthAt(line, pos)) {
    if (line[pos] == byte) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

// String flags reset to "NASI", the same value the choice matcher treats as the end of an entry's
// keyword list.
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

// The message names the shown file, the line index and the command token; callers return after it
// without advancing LineIndex.
void TQSN::Fail(int code, std::string_view message) {
  Mainform->Errors().Set(
      code, CommandErrorText(Mainform->Files().Shown(FileName), LineIndex, Tokens[0], message));
}

bool TQSN::CheckArgCount(int count, int n) {
  return CheckScriptArgCount(count, n, ScriptLanguage::Kelmo, FileName, LineIndex, Tokens[0],
                             Mainform->Errors());
}

// A token that is not an integer yields defaultValue, so "*" or "-" read with -1 fails a later
// range check.
int TQSN::ReadNumber(std::size_t token, int defaultValue) const {
  return platform::ParseInteger(Tokens[token]).value_or(defaultValue);
}

// Unlike the overload above, a non-integer token throws std::invalid_argument instead of falling
// back.
int TQSN::ReadNumber(std::size_t token) const {
  const auto number = platform::ParseInteger(Tokens[token]);
  if (!number) throw std::invalid_argument("'" + Tokens[token] + "' is not a valid integer value");
  return *number;
}

bool TQSN::CheckNumberFlag(int number) {
  if (TMainform::IsFlagIndex(number)) return true;
  Fail(1, kFlagOutOfRange);
  return false;
}

void TQSN::ExecuteLine() {
  if (!CheckScriptLine(Lines, LineIndex, FileName, ScriptLanguage::Kelmo, Mainform->Errors())) {
    return;
  }
  SplitScriptLine(Lines[static_cast<std::size_t>(LineIndex)], Tokens);
  const int number = FindCommand(Tokens[0]);
  if (number == 0) {
    Fail(206, "KELMO : 定義されていない命令です . ");
    return;
  }
  const ScriptCommand<TQSN>& command = CommandTable[static_cast<std::size_t>(number)];
  if (!CheckArgCount(static_cast<int>(Tokens.size()), command.arguments)) return;
  (this->*command.run)();
}

void TQSN::PassLine() { ++LineIndex; }

void TQSN::EndScenario() { Mainform->Errors().Set(204, "KELMO : END 命令により終了しました . "); }

// Tokens are file, label and mark: "*" counts as seen, "-" as unseen, and a number means seen when
// that message flag is 1. For example, mark "7" with MessageFlags[7] == 1 gives SeenState 1 and
// ReadMarkFlag 7.
void TQSN::EnterPelor() {
  TMainform& form = *Mainform;
  const std::string& mark = Tokens[3];
  const int markNumber = ReadNumber(3, -1);
  if (mark != "*" && mark != "-" && !TMainform::IsMessageFlagIndex(markNumber)) {
    Fail(1, "メッセージフラグの番号が異常です( KELMO ) .");
    return;
  }
  const std::string path = form.DataDir + LookUpGameFile(Tokens[1], kPelorExtensions);
  // The section file is reloaded only when the path differs; the label is set either way for the
  // find-section phase.
  if (!SameScriptFile(path, ZDR->FileName)) {
    ZDR->FileName = path;
    form.LoadScriptFile(path, 1);
  }
  ZDR->LabelName = Tokens[2];
  form.Phase = TMainform::kPhaseFindSection;
  ++LineIndex;
  const bool seen = mark == "*" || (mark != "-" && form.MessageFlags[markNumber] == 1);
  if (seen) {
    SeenState = 1;
    form.nmtugisentaku.SetEnabled(true);
  } else {
    SeenState = -1;
    form.nmtugisentaku.SetEnabled(false);
    form.nmtugisentaku.Tag = TMainform::kSkipToChoiceOff;
    form.ClearSeenMarks();
  }
  ReadMarkFlag = mark == "*" || mark == "-" ? -1 : markNumber;
}

// LineIndex is not advanced here; the choice reader in SELECTY takes over from kStateReadBlock.
void TQSN::StartChoice() {
  TMainform& form = *Mainform;
  form.nmtugisentaku.SetEnabled(false);
  form.nmtugisentaku.Tag = TMainform::kSkipToChoiceOff;
  form.ClearSeenMarks();
  const int number = ReadNumber(1, 0);
  if (!TMainform::IsFlagIndex(number)) {
    Fail(1, "代入先数字フラグが範囲を超えています( SELECT ).");
    return;
  }
  SELECTY->State = TSELECTY::kStateReadBlock;
  SELECTY->ResultFlag = number;
  if (!KeywordEquals(Tokens[2], "NOSOUND")) form.PlaySound("select");
  form.unsetCursor();
}

// FindLabel moves LineIndex to the label, so no increment follows; it is skipped when loading set
// an error.
void TQSN::Jump() {
  TMainform& form = *Mainform;
  const std::string path = form.DataDir + LookUpGameFile(Tokens[1], kKelmoExtensions);
  if (!SameScriptFile(path, FileName)) {
    FileName = path;
    form.LoadScriptFile(path, 0);
  }
  LabelName = Tokens[2];
  LOOP->Reset();
  if (form.ErrorCode == 0) FindLabel();
}

void TQSN::StepNumberFlag(int step) {
  const int number = ReadNumber(1, 0);
  if (!CheckNumberFlag(number)) return;
  // Wraps at the ends of the 32-bit range.
  const auto flag = static_cast<std::uint32_t>(Mainform->NumberFlags[number]);
  // For example, 2147483647 stepped by 1 becomes -2147483648, and 0 stepped by -1 becomes -1.
  Mainform->NumberFlags[number] = static_cast<int>(flag + static_cast<std::uint32_t>(step));
  ++LineIndex;
}

void TQSN::IncrementFlag() { StepNumberFlag(1); }

void TQSN::DecrementFlag() { StepNumberFlag(-1); }

void TQSN::OfferSave() {
  SetResumePoint(false);
  ++LineIndex;
}

void TQSN::SavePoint() {
  SetResumePoint(true);
  ++LineIndex;
}

void TQSN::ClearMessageFlags() {
  Mainform->MessageFlags.fill(0);
  ++LineIndex;
}

void TQSN::RandomFlag() {
  const int number = ReadNumber(1, 0);
  if (!CheckNumberFlag(number)) return;
  // The flag check comes first, so a failing call leaves the generator state unchanged.
  randomState_ = randomState_ * 134775813u + 1u;
  const auto range = static_cast<std::uint32_t>(ReadNumber(2, 0));
  // Taking the high 32 bits of state × range gives a value in [0, range) for a positive range. For
  // example, state 0x80000000 with range 6 gives 3, and range 0 always gives 0.
  Mainform->NumberFlags[number] =
      static_cast<int>(static_cast<std::uint32_t>((std::uint64_t{randomState_} * range) >> 32));
  ++LineIndex;
}

void TQSN::Assign() {
  // The evaluator gets the whole raw line, not the tokens; -1 marks failure.
  if (ENZAN->Assign(Lines[static_cast<std::size_t>(LineIndex)]) == -1) {
    Mainform->Errors().Set(
        1, Mainform->ShownPlace(FileName, LineIndex) + "演算エラー\n\n" + ENZAN->ErrorText);
    return;
  }
  ++LineIndex;
}

void TQSN::SetKeywordFile() {
  SELECTY->KeywordFile = Mainform->DataDir + LookUpGameFile(Tokens[1], kKeywordListExtensions);
  SELECTY->LoadKeywordFile(SELECTY->KeywordFile);
  ++LineIndex;
}

void TQSN::SetCopyright() {
  Mainform->CopyrightText = Tokens[1];
  ++LineIndex;
}

void TQSN::InKey() {
  Mainform->InputToFlags(ReadNumber(1, -1), ReadNumber(2, -1), ReadNumber(3, -1), ReadNumber(4, -1),
                         ReadNumber(5, -1), ReadNumber(6, -1));
  ++LineIndex;
}

void TQSN::OpenSource() {
  TMainform& form = *Mainform;
  const int number = ReadNumber(1, -1);
  if (!TMainform::IsMessageFlagIndex(number)) {
    Fail(1, "メッセージフラグの番号が範囲を超えています( KELMO ) .");
    return;
  }
  form.OfferSourceView(form.MessageFlags[number] == 1);
  ++LineIndex;
}

void TQSN::SetCaption() {
  Mainform->SetGameTitle(Tokens[1]);
  ++LineIndex;
}

void TQSN::StrSave() {
  const int number = ReadNumber(1);
  if (!TMainform::IsFlagIndex(number)) return Fail(1, kStringFlagOutOfRange);
  const std::string& text = Mainform->StringFlags[number];
  // The view has length 3 so the NUL is in the set; a plain string literal would end before it.
  // The text is written as one quoted ini value.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return Fail(1, "KELMO : 改行を含む文字列は保存できません . ");
  }
  SaveStringFlag(number, text);
  ++LineIndex;
}

void TQSN::StrLoad() {
  const int number = ReadNumber(1);
  if (!TMainform::IsFlagIndex(number)) return Fail(1, kStringFlagOutOfRange);
  LoadStringFlag(number, Tokens[2]);
  ++LineIndex;
}

void TQSN::SlideKeyCheck() {
  if (Tokens[1] == "*") {
    Mainform->SkipFlagNumber = 0;
  } else {
    const int number = ReadNumber(1, 0);
    if (!CheckNumberFlag(number)) return;
    Mainform->SkipFlagNumber = number;
  }
  ++LineIndex;
}

void TQSN::SetResumePoint(bool savePoint) {
  TMainform& form = *Mainform;
  // With five or more tokens the save sound is skipped.
  if (savePoint && Tokens.size() < 5) form.PlaySound("save");
  form.SaveScript = Tokens[1];
  form.SaveLabel = Tokens[2];
  // The offered save only records the place and a timestamped comment and opens the dialog; it
  // takes no snapshot of the flags.
  if (!savePoint) {
    form.SaveComment = "▼" + form.DateTimeText() + " : " + Tokens[3];
    form.ShowSaveDialog();
    form.mn_Save.SetEnabled(true);
    return;
  }
  form.SaveComment = Tokens[3];
  // The save point snapshots the number and string flags as they are now, for a later save to
  // write.
  form.SavedNumberFlags = form.NumberFlags;
  form.SavedStringFlags = form.StringFlags;
  form.mn_Save.SetEnabled(true);
  form.SaveMarkTicks = TMainform::kSaveMarkTicksPerSave;
  form.SaveMarkVisible = true;
}

void TQSN::StringFlagFromBrackets() {
  TMainform& form = *Mainform;
  int number = 0;
  // The flag number is an expression evaluated by ENZAN, unlike the plain integer tokens of the
  // other string commands.
  if (ENZAN->Evaluate(1, Tokens[1], number) == -1) {
    form.Errors().Set(1, form.ShownPlace(FileName, LineIndex) + "引数演算エラー");
    return;
  }
  if (!TMainform::IsFlagIndex(number)) return Fail(1, kStringFlagOutOfRange);
  const std::string_view line = Lines[static_cast<std::size_t>(LineIndex)];
  const std::size_t open = FindCharacter(line, '[');
  if (open == std::string_view::npos) return Fail(1, "文字列開始の [ がみつかりません");
  const std::size_t close = FindCharacter(line, ']');
  if (close == std::string_view::npos) return Fail(1, "文字列終了の ] がみつかりません");
  // The first '[' and the first ']' on the line bound the text. "[abc]" gives "abc", while "]
  // [abc]" has the close before the open and gives "".
  form.StringFlags[number] =
      close < open ? "" : std::string(line.substr(open + 1, close - open - 1));
  ++LineIndex;
}

void TQSN::StringFlagToLine() {
  const int number = ReadNumber(1, -1);
  if (!TMainform::IsFlagIndex(number)) return Fail(1, kStringFlagOutOfRange);
  // The line index stays: the replaced line runs next.
  Lines.Replace(static_cast<std::size_t>(LineIndex), Mainform->StringFlags[number]);
}

std::string TQSN::GameIniPath() const { return Mainform->DataDir + "save\\game.ini"; }

void TQSN::SaveStringFlag(int n, const std::string& text) {
  const std::string path = Mainform->Files().Resolve(GameIniPath());
  platform::IniFile ini(path);
  // The key is the flag number in decimal, and the value is wrapped in double quotes.
  ini.WriteString("STRFLAG", std::to_string(n), "\"" + text + "\"");
  ini.Save();
}

void TQSN::LoadStringFlag(int n, const std::string& defaultText) {
  const platform::IniFile ini(Mainform->Files().Resolve(GameIniPath()));
  // Tokens[2] supplies the value when game.ini has no entry for this flag.
  Mainform->StringFlags[n] = ini.ReadString("STRFLAG", std::to_string(n), defaultText);
}

}  // namespace murek
