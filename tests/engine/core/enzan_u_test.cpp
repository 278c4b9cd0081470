// Flag assignments and expressions, run on the flags of a started engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/enzan_u.h"
#include "engine/core/main_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class EnzanTest : public testing::Test {
 protected:
  EnzanTest() : form_(engine_.Start()) {
    form_.NumberFlags[2] = 7;
    form_.NumberFlags[3] = -5;
    form_.NumberFlags[4] = kMin;
    form_.NumberFlags[5] = 12;
    form_.NumberFlags[10] = -1;
    form_.StringFlags[5] = "$1F";
    form_.StringFlags[6] = "abc";
    form_.MessageFlags[4] = 1;
    form_.MessageFlags[6] = 1;
    form_.MessageFlags[8] = 2;  // neither 0 nor 1: reads as not set
  }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(EnzanTest, NumericAssignments) {
  const struct {
    const char* line;
    int flag;
    std::int32_t value;
  } cases[] = {
      {"&1 = 1 + 2 * 3", 1, 9},  // strictly left to right
      {"&1 = 10 / 3", 1, 3},
      {"&1 = -7 / 2", 1, -3},
      {"&1 = 7 / -2", 1, 3},  // the "-" after "/" is dropped
      {"&1 = 3 * -2", 1, 6},
      {"&1 = 2 - - 3", 1, -1},
      {"&1 = 5-3", 1, 2},
      {"&1 = - 5", 1, -5},
      {"&1 = -", 1, 0},
      {"&1 = 5$3", 1, 0},
      {"&1 = 1 +\t2  ", 1, 3},
      {"&1 = 2147483647 + 1", 1, kMin},
      {"&1 = -2147483648 - 1", 1, kMax},
      {"&1 = 65536 * 65536", 1, 0},
      {"&1 = 2147483647 * 2", 1, -2},
      {"&1 = -2147483648 * -1", 1, kMin},
      {"&1 = -2147483648 / -1", 1, kMin},  // divided by 1
      {"&1 = &2", 1, 7},
      {"&1 = &2 + &2 * 3 - %4", 1, 41},
      {"&1 = $3", 1, 0},  // "NASI"
      {"&1 = $5", 1, 31},
      {"&1 = %4", 1, 1},
      {"&1 = %7", 1, 0},
      {"&1 = %8", 1, 0},
      {"&1 = &", 1, 0},  // flag 1, still 0
      {"&1=5", 1, 5},
      {"&1 == 4", 1, 4},
      {"& 1 2 = 5", 12, 5},
      {"&=5", 1, 5},
      {"&1&2 = 5", 1, 5},
      {"&256 = 1", 256, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    form_.NumberFlags[1] = 0;
    ASSERT_EQ(ENZAN->Assign(c.line), 1) << ENZAN->ErrorText;
    EXPECT_EQ(form_.NumberFlags[static_cast<std::size_t>(c.flag)], c.value);
  }
}

TEST_F(EnzanTest, RefusedAssignmentsLeaveTheFlags) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"&1 = 5 +", "数字、または演算子ではありません."},
      {"&1 =", "数字、または演算子ではありません"},
      {"&1 = x", "数字、または演算子ではありません"},
      {"&1 = 5 x", "演算子を「 *, +, -, / 」のいずれかにして下さい."},
      {"&1 = 5 ; note", "演算子を「 *, +, -, / 」のいずれかにして下さい."},
      {"&1 = 1 2 3 x", "演算子を「 *, +, -, / 」のいずれかにして下さい."},
      // "//" is an operator run; what follows it is no operand.
      {"&1 = 5 // note", "数字、または演算子ではありません."},
      {"&0 = 1", "添え字の範囲が定義外です."},
      {"&257 = 1", "添え字の範囲が定義外です."},
      {"%10001 = 1", "添え字の範囲が定義外です."},
      {"$0 = x", "添え字の範囲が定義外です."},
      {"&1 = &0", "添え字の範囲が定義より大きくなっています."},
      {"&1 = 1 + %10001", "添え字の範囲が定義より大きくなっています."},
      {"&1 = $257", "添え字の範囲が定義より大きくなっています."},
      {"&1 5", "= がありません."},
      {"$1abc = x", "= がありません."},
      {"1 = 5", "左辺の文字はフラグ書式( ＄ ％ ＆ )にしてください."},
      {"= 5", "数字、または演算子ではありません"},
      {"", "数字、または演算子ではありません"},
      {"$1 = + abc", "代入文字がありません."},
      {"$1 = a ++ b", "代入文字がありません."},
      {"$1 = &0", "添え字の範囲が定義より大きくなっています."},
      {"$1 = %10001", "添え字の範囲が定義より大きくなっています."},
      {"%1 = 2", "メッセージフラグへの代入は『％,0,1』を使用してください."},
      {"%1 = &1", "メッセージフラグへの代入は『％,0,1』を使用してください."},
      {"%1 = 0 + x", "メッセージフラグへの代入は『％,0,1』を使用してください."},
      {"%1 = %", "添え字の範囲が定義より大きくなっています."},
      {"%1 = &300", "添え字の範囲が定義より大きくなっています."},
      {"%1 = 0 +  + 1", "代入文字がありません."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    form_.NumberFlags[1] = 77;
    form_.StringFlags[1] = "old";
    form_.MessageFlags[1] = 1;
    ENZAN->ErrorText.clear();
    EXPECT_EQ(ENZAN->Assign(c.line), -1);
    EXPECT_EQ(ENZAN->ErrorText, c.message);
    EXPECT_EQ(form_.NumberFlags[1], 77);
    EXPECT_EQ(form_.StringFlags[1], "old");
    EXPECT_EQ(form_.MessageFlags[1], 1);
  }
}

TEST_F(EnzanTest, TextAssignments) {
  const struct {
    const char* line;
    std::string text;
  } cases[] = {
      {"$1 = 名前 は + &5", "名前は１２"},
      {"$1 = 名前 は + &3", "名前は－５"},
      {"$1 = &4", "－２１４７４８３６４８"},
      {"$1 = %4", "１"},
      {"$1 = %8", "０"},
      {"$1 =", ""},
      {"$1 = ", ""},
      {"$1 = abc +", "abc"},
      {"$1=a+b+\tc", "abc"},
      {"$1 = $6 + x", "abcx"},
      {"$1 = $", "NASI"},  // flag 1 itself, before it is set
      {"$1 = \"a b\"", "\"ab\""},
      {"$1 = // c", "//c"},
      {"$1 = 表 示 ソ", "表示ソ"},  // trail bytes 0x5C stay with their characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    form_.StringFlags[1] = "NASI";
    ASSERT_EQ(ENZAN->Assign(c.line), 1) << ENZAN->ErrorText;
    EXPECT_EQ(form_.StringFlags[1], c.text);
  }
}

TEST_F(EnzanTest, MessageFlagAssignmentsAreTheOrOfTheirParts) {
  const struct {
    const char* line;
    int before;
    int after;
  } cases[] = {
      {"%5 = 0 + %6", 0, 1}, {"%5 = 0 + %7", 1, 0}, {"%5 = 1 + 0", 0, 1},
      {"%5 = 0", 1, 0},      {"%5 =", 1, 0},        {"%5 = %7 + %6 + 0", 0, 1},
      {"%5=1", 0, 1},        {"%5 = 1 + %8", 0, 1}, {"%5 = %8", 1, 0},
      {"%5 = $1", 0, 1},  // "$1" reads as the number 1: "$" is a hexadecimal prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    form_.MessageFlags[5] = static_cast<std::uint8_t>(c.before);
    ASSERT_EQ(ENZAN->Assign(c.line), 1) << ENZAN->ErrorText;
    EXPECT_EQ(form_.MessageFlags[5], c.after);
  }
}

TEST_F(EnzanTest, ExpressionsFromAPosition) {
  std::int32_t value = 0;
  EXPECT_EQ(ENZAN->Evaluate(1, "&2*2+1", value), 1);
  EXPECT_EQ(value, 15);
  EXPECT_EQ(ENZAN->Evaluate(4, "xx 5*2", value), 1);
  EXPECT_EQ(value, 10);
  value = 99;
  EXPECT_EQ(ENZAN->Evaluate(1, "5 / &0", value), -1);
  EXPECT_EQ(value, 99);
  std::string text = "kept";
  EXPECT_EQ(ENZAN->EvalText(1, "bg + &2", text), 1);
  EXPECT_EQ(text, "bg７");
  EXPECT_EQ(ENZAN->EvalText(9, "bg + &2", text), 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ENZAN->EvalMark(3, "x %4"), 1);
}

TEST_F(EnzanTest, DivisionByZeroAndTheOneOverflowingQuotientThrow) {
  for (const char* line : {"&1 = 1 / 0", "&1 = 5 / &9", "&1 = -2147483648 / &10"}) {
    SCOPED_TRACE(line);
    form_.NumberFlags[1] = 77;
    EXPECT_THROW(ENZAN->Assign(line), std::domain_error);
    EXPECT_EQ(form_.NumberFlags[1], 77);
  }
}

TEST(EnzanParts, Apply) {
  const struct {
    std::int32_t a, b;
    char op;
    std::int32_t result;
  } cases[] = {
      {6, 7, '*', 42},  {kMax, 1, '+', kMin}, {kMin, 1, '-', kMax},     {kMin, -1, '*', kMin},
      {-7, 2, '/', -3}, {7, -2, '/', -3},     {kMin, 2, '/', kMin / 2}, {kMax, -1, '/', -kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + c.op + std::to_string(c.b));
    EXPECT_EQ(TENZAN::Apply(c.a, c.b, c.op), c.result);
  }
  EXPECT_THROW(TENZAN::Apply(0, 0, '/'), std::domain_error);
  EXPECT_THROW(TENZAN::Apply(kMin, -1, '/'), std::domain_error);
}

TEST(EnzanParts, IndexInRange) {
  const struct {
    char sign;
    std::int32_t number;
    bool inRange;
  } cases[] = {
      {'$', 0, false},  {'$', 1, true},  {'$', 256, true},   {'$', 257, false},   {'&', 256, true},
      {'&', -1, false}, {'%', 0, false}, {'%', 10000, true}, {'%', 10001, false}, {'5', kMin, true},
  };
  for (const auto& c : cases) {
    std::string trace(1, c.sign);
    SCOPED_TRACE(trace += std::to_string(c.number));
    EXPECT_EQ(TENZAN::IndexInRange(c.sign, c.number), c.inRange);
  }
}

TEST(EnzanParts, ToFullWidth) {
  EXPECT_EQ(TENZAN::ToFullWidth("0123456789"), "０１２３４５６７８９");
  EXPECT_EQ(TENZAN::ToFullWidth("9"), "\x82\x58");
  EXPECT_EQ(TENZAN::ToFullWidth("-2147483648"), "－２１４７４８３６４８");
  EXPECT_EQ(TENZAN::ToFullWidth("-"), "\x81\x7C");
}

TEST(EnzanParts, Scanners) {
  using Scanner = void (*)(std::string_view, int&, std::string&);
  const struct {
    Scanner scan;
    const char* text;
    int from;
    const char* collected;
    int to;
  } cases[] = {
      {TENZAN::ScanFirstOperand, " - 5 -3", 1, "-5", 6},
      {TENZAN::ScanFirstOperand, "5-3", 1, "5", 2},
      {TENZAN::ScanFirstOperand, "x", 1, "", 1},
      {TENZAN::ScanOperand, "&1 2=", 1, "&12", 5},
      {TENZAN::ScanOperand, "-5", 1, "", 1},
      {TENZAN::ScanOperand, "5  ", 1, "5", 4},
      {TENZAN::ScanOperator, "* -2", 1, "*-", 4},
      {TENZAN::ScanOperator, "1+\t/1", 2, "+/", 5},
      {TENZAN::ScanEquals, " == x", 1, "==", 5},
      {TENZAN::ScanEquals, "a=", 2, "=", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int position = c.from;
    std::string collected = "<";
    c.scan(c.text, position, collected);
    EXPECT_EQ(collected, std::string("<") + c.collected);
    EXPECT_EQ(position, c.to);
  }
}

}  // namespace
}  // namespace murek
