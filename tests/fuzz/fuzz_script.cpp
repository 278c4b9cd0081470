// The plain and scrambled script readers, the tokenizer and the label search on one file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_check.h"
#include "scriptfile/script_file.h"
#include "scriptfile/script_line.h"

namespace {

using murek::fuzz::Require;

// What the label search must answer, found the slow way: the first line whose token 0
// equals `label` as keywords do.
int FirstLabelLine(const murek::LineList& lines, std::string_view label) {
  std::string token;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    murek::FirstScriptToken(lines[i], token);
    if (murek::KeywordEquals(token, label)) return static_cast<int>(i);
  }
  return -1;
}

void CheckTokens(std::string_view line) {
  murek::TokenList tokens;
  murek::SplitScriptLine(line, tokens);
  Require(!tokens.empty(), "a line has a token");
  std::string first;
  murek::FirstScriptToken(line, first);
  Require(first == tokens[0], "token 0 alone is token 0 of the split");
  if (tokens.size() == 1 && tokens[0] == "//") return;
  std::size_t bytes = 0;
  for (const std::string& token : tokens) {
    Require(token.find('\0') == std::string::npos, "byte 0 ends a line's tokens");
    bytes += token.size();
  }
  Require(bytes <= line.size(), "the tokens hold no more bytes than their line");
}

void CheckLabel(const murek::LineList& lines, std::string_view label) {
  const int expected = FirstLabelLine(lines, label);
  Require(murek::FindLabelLine(lines, label) == expected, "the label search finds the first label");
  int code = 0;
  std::string text;
  int lineIndex = 7;
  murek::FindScriptLabel(lines, label, "fuzz.qsn", murek::ScriptLanguage::Kelmo, lineIndex,
                         {code, text});
  if (expected >= 0) {
    Require(lineIndex == expected + 1 && code == 0, "a found label goes to the line after it");
  } else {
    Require(lineIndex == -1 && code == 202 && !text.empty(), "a missing label is error 202");
  }
}

void CheckScript(const murek::LineList& lines) {
  // A long run of lines tells the tokenizer nothing new, and each label search reads them
  // all, so only the first lines are looked at closely.
  std::string token;
  for (std::size_t i = 0; i < lines.size() && i < 64; ++i) {
    CheckTokens(lines[i]);
    if (i >= 8) continue;
    murek::FirstScriptToken(lines[i], token);
    CheckLabel(lines, token);
  }
  // A label no line starts with, or one that is only a line's prefix.
  CheckLabel(lines, "*fuzz");
  if (!lines.empty()) CheckLabel(lines, lines[lines.size() - 1].substr(0, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto key = static_cast<std::uint8_t>(data[0]);
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);

  const murek::LineList plain = murek::SplitPlainScript(file);
  murek::fuzz::CheckLines(murek::fuzz::PlainText(file), false, plain);
  CheckScript(plain);

  const murek::LineList scrambled = murek::SplitScrambledScript(file, key);
  murek::fuzz::CheckLines(murek::fuzz::ScrambledText(file, key), true, scrambled);
  CheckScript(scrambled);
  return 0;
}
