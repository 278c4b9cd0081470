#include "scriptfile/script_line.h"

#include "platform/text.h"

namespace murek {
namespace {

constexpr bool IsBlank(unsigned char byte) { return byte >= 1 && byte <= 32; }

unsigned char At(std::string_view line, std::size_t pos) {
  return pos < line.size() ? static_cast<unsigned char>(line[pos]) : 0;
}

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (IsBlank(At(line, pos))) ++pos;
  return pos;
}

// Steps over the character at `pos`; a lead byte takes its trail byte along, so neither
// a quote nor a separator can hide behind it.
std::size_t NextChar(std::string_view line, std::size_t pos) {
  return platform::IsLeadByte(At(line, pos)) && At(line, pos + 1) != 0 ? pos + 2 : pos + 1;
}

// End of the unquoted token that starts at `pos`: the next blank, comma or byte 0.
std::size_t UnquotedTokenEnd(std::string_view line, std::size_t pos) {
  for (unsigned char byte = At(line, pos); byte != 0 && !IsBlank(byte) && byte != ',';
       byte = At(line, pos)) {
    pos = NextChar(line, pos);
  }
  return pos;
}

// Reads the token that starts at `pos` (not a blank, not the end) into `token` and
// returns where the next token starts: blanks, at most one comma and the blanks after it
// form one separator.
std::size_t ScanToken(std::string_view line, std::size_t pos, std::string& token) {
  token.clear();
  if (At(line, pos) == '"') {
    ++pos;
    for (;;) {
      const unsigned char byte = At(line, pos);
      if (byte == 0) break;
      if (byte == '"') {
        ++pos;
        if (At(line, pos) != '"') break;
        token += '"';
        ++pos;
        continue;
      }
      const std::size_t next = NextChar(line, pos);
      token.append(line.substr(pos, next - pos));
      pos = next;
    }
  } else {
    const std::size_t start = pos;
    pos = UnquotedTokenEnd(line, pos);
    token.assign(line.substr(start, pos - start));
  }
  pos = SkipBlanks(line, pos);
  if (At(line, pos) == ',') pos = SkipBlanks(line, pos + 1);
  return pos;
}

constexpr unsigned char Fold(unsigned char byte) {
  return byte >= 0x61 && byte <= 0x7A ? byte - 0x20 : byte;
}

}  // namespace

void SplitScriptLine(std::string_view line, TokenList& tokens) {
  tokens.clear();
  std::string token;
  for (std::size_t pos = SkipBlanks(line, 0); At(line, pos) != 0;) {
    pos = ScanToken(line, pos, token);
    tokens.push_back(token);
  }
  if (tokens.empty()) tokens.emplace_back("//");
}

void FirstScriptToken(std::string_view line, std::string& token) {
  const std::size_t pos = SkipBlanks(line, 0);
  if (At(line, pos) == 0) {
    token = "//";
    return;
  }
  ScanToken(line, pos, token);
}

bool KeywordEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool KeywordStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && KeywordEquals(text.substr(0, prefix.size()), prefix);
}

int FindLabelLine(const LineList& lines, std::string_view label) {
  std::string token;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // An unquoted first token is a part of the line that begins with the label; most lines
    // are told apart by their first bytes, without taking the token out.
    const std::size_t start = SkipBlanks(line, 0);
    const bool unquoted = At(line, start) != '"' && At(line, start) != 0;
    if (unquoted && !KeywordEquals(line.substr(start, label.size()), label)) continue;
    FirstScriptToken(line, token);
    if (KeywordEquals(token, label)) return static_cast<int>(i);
  }
  return -1;
}

std::string ScriptPlace(std::string_view file, int line) {
  return std::string(file) + "\n" + std::to_string(line) + " 行\n";
}

std::string CommandErrorText(std::string_view file, int line, std::string_view token,
                             std::string_view message) {
  return ScriptPlace(file, line) + std::string(token) + "\n\n" + std::string(message);
}

bool CheckScriptArgCount(int count, int n, ScriptLanguage language, std::string_view file, int line,
                         std::string_view token, const ErrorChannel& error) {
  if (count > n) return true;
  const bool kelmo = language == ScriptLanguage::Kelmo;
  error.Set(kelmo ? 205 : 106, CommandErrorText(error.Shown(file), line, token,
                                                kelmo ? "KELMO : スクリプトの引数が足りません . "
                                                      : "PELOR : スクリプトの引数が足りません . "));
  return false;
}

bool CheckScriptLine(const LineList& lines, int lineIndex, std::string_view path,
                     ScriptLanguage language, const ErrorChannel& error) {
  if (lineIndex >= 0 && static_cast<std::size_t>(lineIndex) < lines.size()) return true;
  const bool kelmo = language == ScriptLanguage::Kelmo;
  error.Set(kelmo ? 203 : 104, ScriptPlace(error.Shown(path), lineIndex) + "\n" +
                                   (kelmo ? "KELMO : 解析がファイルの末端まで達しました.\n\r"
                                          : "PELOR : 解析がファイルの末端まで達しました.\n\r") +
                                   "ラベルのあと文を書いていないか、} を定義し忘れています.");
  return false;
}

void FindScriptLabel(const LineList& lines, std::string_view label, std::string_view path,
                     ScriptLanguage language, int& lineIndex, const ErrorChannel& error) {
  lineIndex = FindLabelLine(lines, label);
  if (lineIndex >= 0) {
    ++lineIndex;
    return;
  }
  const bool kelmo = language == ScriptLanguage::Kelmo;
  error.Set(kelmo ? 202 : 103, error.Shown(path) + "\n" + std::string(label) + "\n\n" +
                                   (kelmo ? "KELMO : ラベルが見つかりません . "
                                          : "PELOR : ラベルが見つかりません . "));
}

}  // namespace murek
