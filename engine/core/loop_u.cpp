/*
 * Decides the conditions of IF and WHILE lines over the script flags and keeps the stack of open
 * blocks. Compare checks that the two sides' kinds may be compared and that the left flag exists.
 * It then passes the left value to CompareNumbers or CompareTexts, which read the right side, and
 * ApplyMode turns the 1 or 0 through the line's mode word. SkipBlock steps over a block not taken,
 * and Push, Pop and Reset keep Blocks and Depth.
 */
#include "engine/core/loop_u.h"

#include <cstdint>

#include "engine/core/qsn_u.h"
#include "platform/ini_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

constexpr std::string_view kOutOfRange = "添え字が範囲外です.";
constexpr std::string_view kTextWithNumber = "文字フラグと数字フラグの比較は出来ません.";

char Sign(std::string_view token) { return token.empty() ? '\0' : token.front(); }

// The number after a flag sign, by the script integer rule.
std::int32_t FlagNumber(std::string_view token) {
  // A bare sign, or a number ParseInteger does not read, gives 0, which no index test accepts.
  return token.empty() ? 0 : platform::ParseInteger(token.substr(1)).value_or(0);
}

// This is called only after an index test has passed, so the value is at least 1.
std::size_t Index(std::int32_t number) { return static_cast<std::size_t>(number); }

}  // namespace

int TLOOP::Fail(std::string_view message) {
  ErrorText = message;
  return -1;
}

int TLOOP::Compare(std::string_view left, std::string_view op, std::string_view right) {
  // The kind pairing is tested before the left flag's range, so "&999 = $1" reports the mismatch.
  // An "&" or "%" left side takes "&", "%" or a literal number on the right; a "$" left side takes
  // only "$" or literal text.
  const std::int32_t number = FlagNumber(left);
  switch (Sign(left)) {
    case '&':
      if (Sign(right) == '$') return Fail(kTextWithNumber);
      if (!FlagStore::IsFlagIndex(number)) return Fail(kOutOfRange);
      return CompareNumbers(flags_.NumberFlags[Index(number)], op, right);
    case '$':
      if (Sign(right) == '&') return Fail(kTextWithNumber);
      if (Sign(right) == '%') return Fail("文字フラグとメッセージフラグの比較は出来ません.");
      if (!FlagStore::IsFlagIndex(number)) return Fail(kOutOfRange);
      return CompareTexts(flags_.StringFlags[Index(number)], op, right);
    case '%':
      if (Sign(right) == '$') return Fail("メッセージフラグと文字フラグの比較は出来ません.");
      if (!FlagStore::IsMessageFlagIndex(number)) return Fail(kOutOfRange);
      return CompareNumbers(flags_.MessageFlags[Index(number)] == 1 ? 1 : 0, op, right);
    default:
      return Fail("左辺値はフラグ No で指定してください.");
  }
}

// The right side is read, and its range tested, before the operator.
int TLOOP::CompareNumbers(int left, std::string_view op, std::string_view right) {
  const std::int32_t number = FlagNumber(right);
  int value = 0;
  if (Sign(right) == '&') {
    if (!FlagStore::IsFlagIndex(number)) return Fail(kOutOfRange);
    value = flags_.NumberFlags[Index(number)];
  } else if (Sign(right) == '%') {
    if (!FlagStore::IsMessageFlagIndex(number)) return Fail(kOutOfRange);
    value = flags_.MessageFlags[Index(number)] == 1 ? 1 : 0;
  } else {
    // A literal that ParseInteger does not read compares as 0, so "&1 = abc" is true while flag 1
    // holds 0.
    value = platform::ParseInteger(right).value_or(0);
  }
  if (op == ">=") return left >= value ? 1 : 0;
  if (op == "<=") return left <= value ? 1 : 0;
  if (op == "<>") return left != value ? 1 : 0;
  if (op == "<") return left < value ? 1 : 0;
  if (op == ">") return left > value ? 1 : 0;
  if (op == "=") return left == value ? 1 : 0;
  return Fail("判定文字列が ＞＜＝ のどれでもありません.");
}

int TLOOP::CompareTexts(const std::string& left, std::string_view op, std::string_view right) {
  std::string_view value = right;
  if (Sign(right) == '$') {
    const std::int32_t number = FlagNumber(right);
    if (!FlagStore::IsFlagIndex(number)) return Fail(kOutOfRange);
    value = flags_.StringFlags[Index(number)];
  }
  // This is tested after the right flag's range, so "$1 <> $999" reports the range error.
  if (op != "=") return Fail("文字判定には ＝ を使用して下さい.");
  return KeywordEquals(left, value) ? 1 : 0;
}

int TLOOP::ApplyMode(std::string_view word, int result, int kind) {
  // "not" inverts the result for either kind, and any kind other than 1 takes the WHILE words.
  if (KeywordEquals(word, "not")) return 1 - result;
  if (kind == 1) {
    if (KeywordEquals(word, "then")) return result;
    return Fail("if 命令の実行には then または not を使用してください.");
  }
  if (KeywordEquals(word, "do")) return result;
  return Fail("while 命令の実行には do または not を使用してください.");
}

int TLOOP::SkipBlock(int start) {
  const LineList& lines = QSN->Lines;
  std::string first;
  TokenList tokens;  // of a nested "}" line only, whose second token decides
  int nest = 0;
  // A negative start scans from the first line. Openers raise nest and a nested "}" lowers it, but
  // "} else" does not, since it closes one part and opens the other. Starting in an IF body over
  // "if", "} else", "}", "}", nest goes 1, 1, 0, and the last line returns its index + 1.
  for (int i = start < 0 ? 0 : start; static_cast<std::size_t>(i) < lines.size(); ++i) {
    const std::string_view line = lines[static_cast<std::size_t>(i)];
    FirstScriptToken(line, first);
    const bool closes = KeywordEquals(first, "}");
    if (closes && nest == 0) return i + 1;  // "} else" too
    if (KeywordEquals(first, "select") || KeywordEquals(first, "if") ||
        KeywordEquals(first, "while")) {
      ++nest;
    } else if (closes) {
      SplitScriptLine(line, tokens);
      if (!(tokens.size() >= 2 && KeywordEquals(tokens[1], "else"))) --nest;
    }
  }
  return Fail(
      "解析が行の末端まで達しました.\n"
      "閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).");
}

bool TLOOP::Push(int kind, int line) {
  // Depth rises before the write, so entries fill 1 through 101. The push that would need entry
  // 102 fails and leaves Depth unchanged.
  if (Depth >= kBlockCount) {
    Fail("KELMO : ブロックの入れ子が深すぎます . ");
    return false;
  }
  ++Depth;
  Blocks[static_cast<std::size_t>(Depth)] = {kind, line};
  return true;
}

void TLOOP::Pop() {
  // The freed entry is reset so that its Kind and Line read -1 again.
  if (Depth < 1) return;
  Blocks[static_cast<std::size_t>(Depth)] = BlockEntry{};
  --Depth;
}

void TLOOP::Reset() {
  Blocks.fill(BlockEntry{});
  Depth = 0;
}

}  // namespace murek
