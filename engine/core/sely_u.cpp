#include "engine/core/sely_u.h"

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "platform/ini_file.h"
#include "scriptfile/script_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

constexpr std::size_t kLongestText = 42;

bool StartsWith(std::string_view token, std::string_view prefix) {
  return token.substr(0, prefix.size()) == prefix;
}

// The end of a file reached before the "}" of a block or a keyword label.
std::string EndOfFileText(std::string_view file, int line) {
  return ScriptPlace(file, line) +
         "\n解析がファイルの末端まで達しました. ( SELECT ) .\n"
         "ラベルのあと文を書いていないか、} を定義し忘れています.";
}

int NumberOf(const std::string& token) { return platform::ParseInteger(token).value_or(0); }

}  // namespace

void TSELECTY::LoadKeywords(const std::string& path) {
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Plain, Mainform->ScrambleKey, KeywordLines,
                  Mainform->Errors());
}

void TSELECTY::LoadScrambledKeywords(const std::string& path) {
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Scrambled, Mainform->ScrambleKey,
                  KeywordLines, Mainform->Errors());
}

void TSELECTY::LoadKeywordFile(const std::string& path) {
  if (IsScrambledName(path, kKeywordListExtensions)) {
    LoadScrambledKeywords(path);
  } else {
    LoadKeywords(path);
  }
}

void TSELECTY::Reset() {
  State = 0;
  WantIme = 0;
  Chosen = 0;
  Entries.fill(TChoiceEntry{});
}

int TSELECTY::ParseBlock() {
  TQSN& qsn = *QSN;
  TMainform& form = *Mainform;
  EntryCount = 1;
  NumberCount = 1;
  TokenList tokens;
  const auto fail = [&](std::string_view message) {
    ErrorText =
        ScriptPlace(qsn.FileName, qsn.LineIndex) + "\n" + tokens[0] + "\n\n" + std::string(message);
    return -1;
  };
  for (;;) {
    ++qsn.LineIndex;
    const auto index = static_cast<std::size_t>(qsn.LineIndex);
    if (index >= qsn.Lines.size()) {
      ErrorText = EndOfFileText(qsn.FileName, qsn.LineIndex);
      return -1;
    }
    SplitScriptLine(qsn.Lines[index], tokens);
    const std::string& first = tokens[0];
    if (StartsWith(first, "}")) {
      ++qsn.LineIndex;
      return 1;
    }
    if (StartsWith(first, "//")) continue;
    if (EntryCount > kEntryCount) return fail("選択定義出来る数(9)をこえています( SELECT ) .");
    if (tokens.size() >= 3 && tokens[2].size() > kLongestText) {
      return fail("表示選択文字が長すぎます .");
    }
    const char kind = first.empty() ? '\0' : first[0];
    const std::size_t needed = kind == '#' ? 3 : kind == '!' ? 4 : kind == '$' ? 5 : 0;
    if (tokens.size() < needed) return fail("引数が足りません( SELECT ) .");
    TChoiceEntry& entry = Entries[static_cast<std::size_t>(EntryCount)];
    const auto number = [&] {
      const auto& [half, full] = ChoiceDigits[static_cast<std::size_t>(NumberCount)];
      entry.Keywords[1] = half;
      entry.Keywords[2] = full;
      ++NumberCount;
      return std::string(full);
    };
    switch (kind) {
      case '#':
        entry.Caption = number() + "：" + tokens[2];
        entry.Value = NumberOf(tokens[1]);
        break;
      case '!': {
        if (form.nm_resIMEON.Checked()) WantIme = 1;
        entry.Caption = "◆：" + tokens[2];
        const int flag = NumberOf(tokens[1]);
        if (!TMainform::IsFlagIndex(flag)) {
          return fail("代入先文字フラグが範囲を超えています( SELECT ).");
        }
        entry.Value = flag;
        const int longest = NumberOf(tokens[3]);
        if (longest < 1 || longest > 30) return fail("代入文字数の範囲を超えています( SELECT ).");
        entry.MaxChars = longest;
        break;
      }
      case '$': {
        const int seen = NumberOf(tokens[3]);
        if (!TMainform::IsMessageFlagIndex(seen)) {
          return fail("代入先数字フラグが範囲を超えています( SELECT ).");
        }
        entry.SeenFlag = seen;
        int firstSlot = 1;
        if (form.MessageFlags[static_cast<std::size_t>(seen)] == 1) {
          entry.Caption = number() + "◇" + tokens[2];
          firstSlot = 3;
        } else {
          entry.Caption = "MADA";
        }
        entry.Value = NumberOf(tokens[1]);
        if (ReadKeywords(tokens[4], firstSlot) == -1) return -1;
        break;
      }
      default:
        continue;
    }
    ++EntryCount;
  }
}

int TSELECTY::ReadKeywords(std::string_view Label, int FirstSlot) {
  int index = FindLabelLine(KeywordLines, Label);
  if (index < 0) {
    ErrorText = KeywordFile + "\n" + std::string(Label) + "\n\n" +
                "True Keyword List のラベルが見つかりません( SELECT ) .";
    return -1;
  }
  TChoiceEntry& entry = Entries[static_cast<std::size_t>(EntryCount)];
  int slot = FirstSlot;
  std::string token;
  for (;;) {
    ++index;
    if (static_cast<std::size_t>(index) >= KeywordLines.size()) {
      ErrorText = EndOfFileText(KeywordFile, index);
      return -1;
    }
    FirstScriptToken(KeywordLines[static_cast<std::size_t>(index)], token);
    if (StartsWith(token, "}")) return 1;
    if (StartsWith(token, "//")) continue;
    entry.Keywords[static_cast<std::size_t>(slot)] = token;
    if (++slot > TChoiceEntry::kKeywordSlots) {
      ErrorText =
          ScriptPlace(KeywordFile, index) + "\n" + "キーワードに定義できる数の上限をこえています.";
      return -1;
    }
  }
}

int TSELECTY::Step() {
  // The box is not built yet: the block is read and the choice closes at once.
  if (State == 1) {
    Reset();
    if (ParseBlock() == -1) return -1;
  }
  State = 0;
  return 1;
}

}  // namespace murek
