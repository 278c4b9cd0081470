// Lines and tokens of KELMO and PELOR scripts and keyword lists, the keyword comparison
// and the label search that both interpreters share.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scriptfile/error_channel.h"
#include "scriptfile/line_list.h"

namespace murek {

using TokenList = std::vector<std::string>;

// Replaces `tokens` by the tokens of `line`; a line without tokens reads as "//".
void SplitScriptLine(std::string_view line, TokenList& tokens);

// Token 0 of `line` exactly as SplitScriptLine gives it, without splitting the rest.
void FirstScriptToken(std::string_view line, std::string& token);

// Keywords and labels: equal length, bytes equal once 0x61-0x7A are folded to upper
// case on both sides (trail bytes of double-byte characters included).
bool KeywordEquals(std::string_view a, std::string_view b);

// Whether the first bytes of `text` equal `prefix` as keywords do.
bool KeywordStartsWith(std::string_view text, std::string_view prefix);

// A row of an interpreter's command table: the keyword, the arguments the command requires
// (0 for none and for the commands that check their own) and the member that runs it.
template <typename Interpreter>
struct ScriptCommand {
  std::string_view keyword;
  int arguments = 0;
  void (Interpreter::*run)() = nullptr;
};

// Command tables list their commands from index 1 on, a row's index being its number:
// the number of the first row whose keyword equals `token`, or 0 for none.
template <typename Interpreter>
int FindKeyword(std::span<const ScriptCommand<Interpreter>> table, std::string_view token) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (KeywordEquals(table[i].keyword, token)) return static_cast<int>(i);
  }
  return 0;
}

// Index of the first line whose token 0 equals `label`, or -1.
int FindLabelLine(const LineList& lines, std::string_view label);

enum class ScriptLanguage { Kelmo, Pelor };

// "<file>\n<line> 行\n": where in a script an error happened; most error texts begin so.
std::string ScriptPlace(std::string_view file, int line);

// The error text of a command: its place, its token 0, an empty line and `message`.
std::string CommandErrorText(std::string_view file, int line, std::string_view token,
                             std::string_view message);

// The checks below name their script through ErrorChannel::Shown, and only when they set an
// error, so a passing check touches no disk.

// The argument check of both interpreters, for the command `token` on line `line` of
// `file`: true when `count` tokens hold more than `n` arguments' worth (count > n), else
// error 205 (KELMO) or 106 (PELOR).
bool CheckScriptArgCount(int count, int n, ScriptLanguage language, std::string_view file, int line,
                         std::string_view token, const ErrorChannel& error);

// Whether `lineIndex` names a line of `lines`; any index outside, not only the one past the
// end, reads as the end of the file: error 203 (KELMO) or 104 (PELOR).
bool CheckScriptLine(const LineList& lines, int lineIndex, std::string_view path,
                     ScriptLanguage language, const ErrorChannel& error);

// The label search of both interpreters: `lineIndex` becomes the line after the label
// line; when no line matches it is -1 and error 202 (KELMO) or 103 (PELOR) is set.
void FindScriptLabel(const LineList& lines, std::string_view label, std::string_view path,
                     ScriptLanguage language, int& lineIndex, const ErrorChannel& error);

}  // namespace murek
