// The block lines of the KELMO interpreter, run by a small dispatcher of their own so that
// only the block methods decide where the scenario goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/enzan_u.h"
#include "engine/core/loop_u.h"
#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "scriptfile/script_line.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

// QSN->FileName is set to this name, and every expected error text includes it.
constexpr const char* kFile = "TEST.qsn";

class QsnBlocksTest : public testing::Test {
 protected:
  // LOOP->Reset empties the block stack and ErrorCode is cleared, so Run's loop can start.
  QsnBlocksTest() : form_(engine_.Start()) {
    QSN->FileName = kFile;
    LOOP->Reset();
    form_.ErrorCode = 0;
  }

  void Load(LineList lines) {
    QSN->Lines = std::move(lines);
    QSN->LineIndex = 0;
  }

  // Runs lines until an error, the end of the lines or a bound. Besides the block lines,
  // "&n = ..." assigns, "INC& n" raises a numeric flag and "MARK x" adds x (or the value of &x) to
  // the trace.
  void Run() {
    // The 10000-step limit stops a loop that never ends. Any error code also stops the run.
    for (int step = 0; step < 10000 && form_.ErrorCode == 0; ++step) {
      // A block method may move LineIndex past the last line, which ends the run without an error.
      if (QSN->LineIndex < 0 || static_cast<std::size_t>(QSN->LineIndex) >= QSN->Lines.size())
        return;
      Step();
      maxDepth_ = std::max(maxDepth_, LOOP->Depth);
    }
  }

  // Splits the current line into qsn.Tokens, then dispatches on its first token. The block methods
  // move LineIndex themselves, so they return before the increment at the end.
  void Step() {
    TQSN& qsn = *QSN;
    SplitScriptLine(qsn.Lines[static_cast<std::size_t>(qsn.LineIndex)], qsn.Tokens);
    const std::string& word = qsn.Tokens[0];
    // KeywordEquals accepts "iF", "while" and "continue" as well, as the cases show. "}" is
    // compared exactly, so "} else {" and "} elsewhere {" both go to EndBlock.
    if (KeywordEquals(word, "IF")) return qsn.DoIf();
    if (KeywordEquals(word, "WHILE")) return qsn.DoWhile();
    if (word == "}") return qsn.EndBlock();
    if (KeywordEquals(word, "BREAK")) return qsn.DoBreak();
    if (KeywordEquals(word, "CONTINUE")) return qsn.DoContinue();
    if (word.starts_with('&')) {
      // ASSERT_EQ returns from Step on failure, so a bad assignment never advances the line.
      ASSERT_EQ(ENZAN->Assign(qsn.Lines[static_cast<std::size_t>(qsn.LineIndex)]), 1);
    }
    if (word == "INC&") ++form_.NumberFlags[std::stoul(qsn.Tokens[1])];
    if (word == "MARK") {
      const std::string& what = qsn.Tokens[1];
      // For example, "MARK &1" with flag 1 at 3 appends "3 ". Any other word is appended as
      // written.
      trace_ +=
          (what[0] == '&' ? std::to_string(form_.NumberFlags[std::stoul(what.substr(1))]) : what) +
          " ";
    }
    ++qsn.LineIndex;
  }

  // The text of a block error.
  static std::string BlockText(int line, std::string_view token, std::string_view message) {
    return test::CommandError(kFile, line, token, message);
  }

  test::EngineHarness engine_;
  TMainform& form_;
  std::string trace_;
  // The deepest LOOP->Depth seen after any step.
  int maxDepth_ = 0;
};

TEST_F(QsnBlocksTest, Scenarios) {
  // Flag 1 goes 1, 2, 3, which gives "other two other" and then "end". The WHILE and an IF make
  // depth 2.
  const LineList nestedLoop = {
      "WHILE &1 < 3 do {",   // 0
      "  INC& 1",            // 1
      "  IF &1 = 2 then {",  // 2
      "    MARK two",        // 3
      "  } Else {",          // 4
      "    MARK other",      // 5
      "  }",                 // 6
      "}",                   // 7
      "MARK end",            // 8
  };
  const LineList ifElse = {
      "IF &1 = 1 then {",  // 0
      "  MARK then",       // 1
      "} ELSE {",          // 2
      "  MARK else",       // 3
      "}",                 // 4
      "MARK after",        // 5
  };
  // SkipBlock takes only a whole "else" as one; EndBlock and EnterElse look at four bytes.
  const LineList elsewhere = {
      "IF &1 = 1 then {",     // 0
      "  IF &2 = 0 then {",   // 1
      "    MARK inner",       // 2
      "  } elsewhere {",      // 3
      "    MARK inner-else",  // 4
      "  }",                  // 5
      "  MARK then",          // 6
      "} else {",             // 7
      "  MARK else",          // 8
      "}",                    // 9
      "MARK after",           // 10
  };
  const struct {
    const char* name;
    LineList lines;
    int flag1, flag2;
    std::string trace;
    int endLine;  // -1: runs off the end without error; else the line of error 1
    int maxDepth;
  } cases[] = {
      {"loop with IF and else", nestedLoop, 0, 0, "other two other end ", -1, 2},
      {"a false IF skips nested WHILE and SELECT blocks",
       {"IF &1 = 1 then {", "  WHILE &2 < 3 do {", "    MARK no", "  }", "  SELECT 1 x",
        "    MARK no", "  }", "}", "MARK yes"},
       0,
       0,
       "yes ",
       -1,
       0},
      {"false IF runs the else-part", ifElse, 0, 0, "else after ", -1, 1},
      {"true IF skips the else-part", ifElse, 1, 0, "then after ", -1, 1},
      {"\"} elsewhere\" opens an else-part", elsewhere, 1, 1, "inner-else then after ", -1, 2},
      {"the skip passes over \"} elsewhere\"", elsewhere, 0, 0, "then ", 7, 0},
      {"a loop runs three times",
       {"WHILE &1 < 3 do {", "  INC& 1", "}", "MARK &1"},
       0,
       0,
       "3 ",
       -1,
       1},
      {"a false WHILE skips its body",
       {"while &1 < 0 do {", "  MARK no", "}", "MARK yes"},
       0,
       0,
       "yes ",
       -1,
       0},
      {"BREAK inside an IF leaves the loop",
       {"WHILE &1 < 10 do {", "  INC& 1", "  IF &1 = 3 then {", "    BREAK", "  }", "  MARK &1",
        "}", "MARK after"},
       0,
       0,
       "1 2 after ",
       -1,
       2},
      {"CONTINUE tests the condition again",
       {"WHILE &1 < 4 do {", "  INC& 1", "  IF &1 = 2 then {", "    CONTINUE x", "  }", "  MARK &1",
        "}", "MARK after"},
       0,
       0,
       "1 3 4 after ",
       -1,
       2},
      {"nested loops",
       {"WHILE &1 < 2 do {", "  INC& 1", "  &2 = 0", "  WHILE &2 < 2 do {", "    INC& 2",
        "    MARK &2", "  }", "}"},
       0,
       0,
       "1 2 1 2 ",
       -1,
       2},
  };
  // Each case resets the stack, the error and both flags, so cases do not leak into one another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.lines);
    LOOP->Reset();
    form_.ErrorCode = 0;
    form_.NumberFlags[1] = c.flag1;
    form_.NumberFlags[2] = c.flag2;
    trace_.clear();
    maxDepth_ = 0;
    Run();
    EXPECT_EQ(trace_, c.trace);
    EXPECT_EQ(maxDepth_, c.maxDepth);
    if (c.endLine < 0) {
      EXPECT_EQ(form_.ErrorCode, 0) << form_.ErrorText;
      EXPECT_EQ(LOOP->Depth, 0);
    } else {
      EXPECT_EQ(form_.ErrorCode, 1);
      EXPECT_EQ(QSN->LineIndex, c.endLine);
    }
  }
}

TEST_F(QsnBlocksTest, ClosingLineWithNoOpenBlockEndsTheScenario) {
  // "}" with an empty stack ends the scenario at that line, and "MARK no" never runs.
  for (const char* line : {"}", "} else {"}) {
    SCOPED_TRACE(line);
    Load({"MARK a", line, "MARK no"});
    form_.ErrorCode = 0;
    Run();
    EXPECT_EQ(form_.ErrorCode, 1);
    EXPECT_EQ(form_.ErrorText,
              test::LinePlace(kFile, 1) + "スクリプト(TIRVA) の解析を終了しました.");
    EXPECT_EQ(QSN->LineIndex, 1);
  }
}

TEST_F(QsnBlocksTest, BlockErrorsNameTheLineAndItsToken) {
  const struct {
    const char* name;
    LineList lines;
    int line;
    const char* token;
    const char* message;
    int depth;  // left on the stack
  } cases[] = {
      {"left side no flag",
       {"iF 5 = 5 then {"},
       0,
       "iF",
       "左辺値はフラグ No で指定してください.",
       0},
      {"numeric operator",
       {"IF &1 => 3 then {"},
       0,
       "IF",
       "判定文字列が ＞＜＝ のどれでもありません.",
       0},
      {"text with number",
       {"IF $1 = &2 then {"},
       0,
       "IF",
       "文字フラグと数字フラグの比較は出来ません.",
       0},
      {"IF mode word",
       {"IF &1 = 1 do {"},
       0,
       "IF",
       "if 命令の実行には then または not を使用してください.",
       0},
      {"WHILE mode word",
       {"WHILE &1 < 3 then {"},
       0,
       "WHILE",
       "while 命令の実行には do または not を使用してください.",
       0},
      {"false IF never closed",
       {"// x", "IF &1 = 1 then {", "  MARK a"},
       1,
       "IF",
       "解析が行の末端まで達しました.\n閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).",
       0},
      {"false WHILE never closed",
       {"WHILE &1 < 0 do {", "  IF &1 = 0 then {", "  }"},
       0,
       "WHILE",
       "解析が行の末端まで達しました.\n閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).",
       0},
      {"else-part never closed",
       {"IF &1 = 0 then {", "} else {", "  MARK a"},
       1,
       "}",
       "解析が行の末端まで達しました.\n閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).",
       0},
      {"loop never closed, left by BREAK",
       {"WHILE &1 < 1 do {", "  BREAK"},
       1,
       "BREAK",
       "解析が行の末端まで達しました.\n閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).",
       0},
      {"second else",
       {"IF &1 = 1 then {", "} else {", "} else {"},
       2,
       "}",
       "すでに else 文が定義されています.",
       1},
      {"else after a loop body",
       {"WHILE &1 < 1 do {", "} ELSE {"},
       1,
       "}",
       "While 文で else は使用できません.",
       1},
      {"BREAK outside a loop",
       {"IF &1 = 0 then {", "  IF &1 = 0 then {", "    BREAK"},
       2,
       "BREAK",
       "WHILE 文が定義されていません(BREAKエラー)",
       0},
      {"CONTINUE outside a loop",
       {"IF &1 = 0 then {", "  continue"},
       1,
       "continue",
       "WHILE 文が定義されていません(CONTINUE エラー)",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.lines);
    LOOP->Reset();
    form_.ErrorCode = 0;
    Run();
    EXPECT_EQ(form_.ErrorCode, 1);
    EXPECT_EQ(form_.ErrorText, BlockText(c.line, c.token, c.message));
    EXPECT_EQ(QSN->LineIndex, c.line);
    EXPECT_EQ(QSN->Tokens[0], c.token) << "the tokens are still the failing line's";
    EXPECT_EQ(LOOP->Depth, c.depth);
  }
}

TEST_F(QsnBlocksTest, TheHundredAndSecondBlockIsRefused) {
  const std::string ifTrue = "IF &1 = 0 then {";
  const struct {
    const char* name;
    std::vector<std::string> last;  // after 101 open IFs
    int failingLine;
    const char* token;
  } cases[] = {
      {"IF", {ifTrue}, 101, "IF"},
      {"WHILE", {"WHILE &1 = 0 do {"}, 101, "WHILE"},
      {"else-part", {"IF &1 = 1 then {", "} else {", "}"}, 101, "IF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineList lines;
    for (int i = 0; i < TLOOP::kBlockCount; ++i) lines.push_back(ifTrue);
    for (const auto& line : c.last) lines.push_back(line);
    Load(std::move(lines));
    LOOP->Reset();
    form_.ErrorCode = 0;
    Run();
    EXPECT_EQ(form_.ErrorCode, 1);
    EXPECT_EQ(form_.ErrorText,
              BlockText(c.failingLine, c.token, "KELMO : ブロックの入れ子が深すぎます . "));
    EXPECT_EQ(QSN->LineIndex, c.failingLine);
    // The stack stays full, and its top entry is still one of the IFs.
    EXPECT_EQ(LOOP->Depth, TLOOP::kBlockCount);
    EXPECT_EQ(LOOP->TopKind(), blkIf);
  }
}

}  // namespace
}  // namespace murek
