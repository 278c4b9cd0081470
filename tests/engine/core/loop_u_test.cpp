// Conditions, mode words, the block stack and the block skip, on a started engine.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/loop_u.h"
#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

constexpr const char* kOutOfRange = "添え字が範囲外です.";
constexpr const char* kTextWithNumber = "文字フラグと数字フラグの比較は出来ません.";
constexpr const char* kNoNumericOperator = "判定文字列が ＞＜＝ のどれでもありません.";
constexpr const char* kNotEquals = "文字判定には ＝ を使用して下さい.";
constexpr const char* kUnclosed =
    "解析が行の末端まで達しました.\n閉じる括弧 『 ｝ 』 が足りません(IF or WHILE ループ).";

class LoopTest : public testing::Test {
 protected:
  LoopTest() : form_(engine_.Start()) {
    form_.NumberFlags[1] = 10;
    form_.NumberFlags[2] = 7;
    form_.NumberFlags[6] = 1;
    form_.StringFlags[2] = "Abc";
    form_.StringFlags[3] = "ヂ";  // 0x83 0x61
    form_.MessageFlags[3] = 1;
  }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(LoopTest, Comparisons) {
  const struct {
    const char *left, *op, *right;
    int result;
  } cases[] = {
      {"&1", ">=", "10", 1},
      {"&1", ">", "10", 0},
      {"&1", "<=", "10", 1},
      {"&1", "<>", "10", 0},
      {"&1", "<", "11", 1},
      {"&1", "=", "10", 1},
      {"&1", "=", "&2", 0},
      {"&2", "<", "&1", 1},
      {"&1", ">", "-5", 1},
      {"&5", "=", "word", 1},  // a word reads as 0
      {"&1", "=", "0xA", 1},
      {"&1", "=", "%3", 0},
      {"%3", "=", "&6", 1},
      {"%3", "=", "1", 1},
      {"%4", "=", "0", 1},
      {"$1", "=", "nasi", 1},
      {"$2", "=", "ABC", 1},
      {"$2", "=", "abd", 0},
      {"$2", "=", "$2", 1},
      {"$1", "=", "$2", 0},
      {"$2", "=", "Abc ", 0},
      // Folding is byte by byte, trail bytes included: "ア" is 0x83 0x41.
      {"$3", "=", "ア", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
    EXPECT_EQ(LOOP->Compare(c.left, c.op, c.right), c.result) << LOOP->ErrorText;
  }
}

TEST_F(LoopTest, RefusedComparisons) {
  const struct {
    const char *left, *op, *right, *message;
  } cases[] = {
      {"&1", "=", "$2", kTextWithNumber},
      {"&0", "=", "$1", kTextWithNumber},  // the sides' kinds before the left number
      {"$1", "=", "&2", kTextWithNumber},
      {"$1", "=", "%3", "文字フラグとメッセージフラグの比較は出来ません."},
      {"%3", "=", "$1", "メッセージフラグと文字フラグの比較は出来ません."},
      {"&0", "=", "1", kOutOfRange},
      {"&257", "=", "1", kOutOfRange},
      {"&", "=", "1", kOutOfRange},
      {"%10001", "=", "1", kOutOfRange},
      {"$0", "=", "x", kOutOfRange},
      {"&1", "=", "&257", kOutOfRange},
      {"&1", "=", "%0", kOutOfRange},
      {"$1", "=", "$300", kOutOfRange},
      {"&1", "=>", "&300", kOutOfRange},  // the right side before the operator
      {"$1", "<>", "$0", kOutOfRange},
      {"5", "=", "5", "左辺値はフラグ No で指定してください."},
      {"", "=", "5", "左辺値はフラグ No で指定してください."},
      {"&1", "=>", "3", kNoNumericOperator},
      {"&1", "==", "3", kNoNumericOperator},
      {"$1", "<>", "abc", kNotEquals},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
    LOOP->ErrorText.clear();
    EXPECT_EQ(LOOP->Compare(c.left, c.op, c.right), -1);
    EXPECT_EQ(LOOP->ErrorText, c.message);
  }
}

TEST_F(LoopTest, ModeWords) {
  constexpr const char* kIf = "if 命令の実行には then または not を使用してください.";
  constexpr const char* kWhile = "while 命令の実行には do または not を使用してください.";
  const struct {
    const char* word;
    int result, kind, expected;
    const char* message;
  } cases[] = {
      {"then", 1, 1, 1, ""},         {"Then", 0, 1, 0, ""}, {"not", 1, 1, 0, ""},
      {"NOT", 0, 2, 1, ""},          {"do", 1, 2, 1, ""},   {"DO", 0, 2, 0, ""},
      {"do", 1, 1, -1, kIf},         {"", 1, 1, -1, kIf},   {"then", 1, 2, -1, kWhile},
      {"nothing", 1, 2, -1, kWhile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    LOOP->ErrorText.clear();
    EXPECT_EQ(LOOP->ApplyMode(c.word, c.result, c.kind), c.expected);
    EXPECT_EQ(LOOP->ErrorText, c.message);
  }
}

TEST_F(LoopTest, PushStopsAtTheLastEntry) {
  LOOP->Reset();
  for (int i = 1; i <= TLOOP::kBlockCount; ++i) ASSERT_TRUE(LOOP->Push(blkWhile, i));
  EXPECT_FALSE(LOOP->Push(blkIf));
  EXPECT_EQ(LOOP->ErrorText, "KELMO : ブロックの入れ子が深すぎます . ");
  EXPECT_EQ(LOOP->Depth, TLOOP::kBlockCount);
  EXPECT_EQ(LOOP->TopKind(), blkWhile);
  EXPECT_EQ(LOOP->TopLine(), TLOOP::kBlockCount);
  LOOP->Pop();
  EXPECT_EQ(LOOP->Blocks[TLOOP::kBlockCount].Kind, -1);
  EXPECT_EQ(LOOP->Blocks[TLOOP::kBlockCount].Line, -1);
  EXPECT_EQ(LOOP->TopLine(), TLOOP::kBlockCount - 1);
  LOOP->Reset();
  EXPECT_EQ(LOOP->Depth, 0);
  EXPECT_EQ(LOOP->TopKind(), -1);
  EXPECT_EQ(LOOP->Blocks[1].Kind, -1);
}

TEST_F(LoopTest, SkipBlockFindsTheClosingLine) {
  const struct {
    const char* name;
    LineList lines;
    int start, expected;
  } cases[] = {
      {"nested blocks; a closing \"} else\" ends the skip",
       {"IF &1 = 1 then {", "  while &2 < 3 do {", "    select 1 x", "      a", "    }", "  }",
        "} else {", "  x", "}", "after"},
       1,
       7},
      {"the else-part", {"} else {", "  x", "}", "after"}, 1, 3},
      {"\"} ELSE\" inside keeps the depth", {"if {", "} ELSE {", "}", "}", "after"}, 0, 4},
      {"\"} elsewhere\" is no else here", {"if {", "} elsewhere", "}", "}"}, 0, 3},
      {"\"}else\" is no closing line", {"}else", "", "}"}, 0, 3},
      {"the start line itself closes", {"x", "}"}, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QSN->Lines = c.lines;
    EXPECT_EQ(LOOP->SkipBlock(c.start), c.expected) << LOOP->ErrorText;
  }
}

TEST_F(LoopTest, SkipBlockFailsAtTheEndOfTheScript) {
  for (const int start : {0, 3, 4}) {
    SCOPED_TRACE(start);
    QSN->Lines = {"IF &1 = 1 then {", "}", "WHILE &1 < 1 do {", "x"};
    LOOP->ErrorText.clear();
    EXPECT_EQ(LOOP->SkipBlock(start), -1);
    EXPECT_EQ(LOOP->ErrorText, kUnclosed);
  }
}

}  // namespace
}  // namespace murek
