/*
 * Works out the right side of a flag assignment and writes the result into the flags. Assign reads
 * the left flag and the "=", then hands the rest of the line to EvalMark, EvalText or Evaluate
 * according to the flag's sign. Each of them walks the text with a 1-based position that only
 * moves forward. Reads and writes go through flags_, whose members are references to the arrays
 * FlagStore was built over. Division by zero and -2147483648 / -1 leave Evaluate as exceptions
 * from Apply rather than as -1.
 */
#include "engine/core/enzan_u.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/ini_file.h"

namespace murek {
namespace {

constexpr std::string_view kNoOperand = "数字、または演算子ではありません";
constexpr std::string_view kNoOperandAfterOperator = "数字、または演算子ではありません.";
constexpr std::string_view kNoOperator = "演算子を「 *, +, -, / 」のいずれかにして下さい.";
constexpr std::string_view kOperandOutOfRange = "添え字の範囲が定義より大きくなっています.";
constexpr std::string_view kEmptyPart = "代入文字がありません.";
constexpr std::string_view kNotAMark = "メッセージフラグへの代入は『％,0,1』を使用してください.";

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsFlagSign(char c) { return c == '$' || c == '%' || c == '&'; }
constexpr bool IsOperator(char c) { return c == '*' || c == '+' || c == '-' || c == '/'; }

// Text that ParseInteger does not read yields defaultValue. Flag numbers default to 1 in Assign,
// operands and EvalText, so a bare "$" names flag 1, but to 0 in EvalMark, where a bare "%" then
// fails the range test.
std::int32_t ToInt(std::string_view text, std::int32_t defaultValue) {
  return platform::ParseInteger(text).value_or(defaultValue);
}

bool IsPastEnd(std::string_view text, int position) {
  return static_cast<std::size_t>(position) > text.size();
}

// The scanners' common walk; `accept` sees each candidate byte and whether the run so far
// is empty.
template <typename Accept>
void ScanRun(std::string_view text, int& position, std::string& collected, Accept accept) {
  // Positions below 1 start at the first byte. Blanks are skipped even inside a run, so
  // ScanOperand from 1 over "1 2+3" collects "12" and stops on the "+" at position 4.
  position = std::max(position, 1);
  bool empty = true;
  for (; !IsPastEnd(text, position); ++position) {
    const char c = text[static_cast<std::size_t>(position - 1)];
    if (IsBlank(c)) continue;
    if (!accept(c, empty)) return;
    collected += c;
    empty = false;
  }
}

// A part of EvalText or EvalMark: the bytes up to the next "+" or the end, without blanks.
// `position` is left on the "+" or past the end.
void CollectPart(std::string_view text, int& position, std::string& part) {
  // This does not clamp the position, so callers must. A part of blanks alone collects nothing.
  // "ab+" stops on the "+" at 3, and the caller's step past it ends the text, so a trailing "+" is
  // no error.
  for (; !IsPastEnd(text, position); ++position) {
    const char c = text[static_cast<std::size_t>(position - 1)];
    if (c == '+') return;
    if (!IsBlank(c)) part += c;
  }
}

}  // namespace

void TENZAN::ScanFirstOperand(std::string_view text, int& position, std::string& collected) {
  // The "-" is taken only as the first byte, so "-5" is one operand, while in "3-5" the scan stops
  // on the "-" and leaves it to ScanOperator.
  ScanRun(text, position, collected,
          [](char c, bool empty) { return IsFlagSign(c) || IsDigit(c) || (c == '-' && empty); });
}

void TENZAN::ScanOperand(std::string_view text, int& position, std::string& collected) {
  ScanRun(text, position, collected, [](char c, bool) { return IsFlagSign(c) || IsDigit(c); });
}

void TENZAN::ScanOperator(std::string_view text, int& position, std::string& collected) {
  ScanRun(text, position, collected, [](char c, bool) { return IsOperator(c); });
}

void TENZAN::ScanEquals(std::string_view text, int& position, std::string& collected) {
  ScanRun(text, position, collected, [](char c, bool) { return c == '='; });
}

bool TENZAN::IndexInRange(char sign, std::int32_t number) {
  switch (sign) {
    case '$':
    case '&':
      return FlagStore::IsFlagIndex(number);
    case '%':
      return FlagStore::IsMessageFlagIndex(number);
    default:
      return true;
  }
}

std::string TENZAN::ToFullWidth(std::string_view decimal) {
  std::string wide;
  wide.reserve(decimal.size() * 2);
  for (const char c : decimal) {
    if (IsDigit(c)) {
      wide += '\x82';
      wide += static_cast<char>(0x4F + (c - '0'));
    } else if (c == '-') {
      wide += "－";
    } else {
      wide += c;
    }
  }
  return wide;
}

std::int32_t TENZAN::Apply(std::int32_t a, std::int32_t b, char op) {
  // Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular.
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  switch (op) {
    case '*':
      return static_cast<std::int32_t>(ua * ub);
    case '+':
      return static_cast<std::int32_t>(ua + ub);
    case '-':
      return static_cast<std::int32_t>(ua - ub);
    case '/':
      // Both checks come before the signed division, the one case that does not go through
      // unsigned arithmetic; 7 / -2 gives -3.
      if (b == 0) throw std::domain_error("Division by zero in a flag expression");
      if (a == std::numeric_limits<std::int32_t>::min() && b == -1) {
        throw std::domain_error("Overflow in a flag expression: -2147483648 / -1");
      }
      return a / b;
    default:
      throw std::invalid_argument(std::string("Not an operator of a flag expression: ") + op);
  }
}

bool TENZAN::OperandValue(std::string_view operand, std::int32_t& value) {
  const char sign = operand.front();
  if (!IsFlagSign(sign)) {
    value = ToInt(operand, 0);
    return true;
  }
  const std::int32_t number = ToInt(operand.substr(1), 1);
  if (!IndexInRange(sign, number)) {
    Fail(kOperandOutOfRange);
    return false;
  }
  // A message flag reads 1 only when its stored byte is exactly 1. A string flag's text that
  // ParseInteger does not read counts as 0.
  if (sign == '%') {
    value = flags_.MessageFlags[static_cast<std::size_t>(number)] == 1 ? 1 : 0;
  } else if (sign == '&') {
    value = flags_.NumberFlags[static_cast<std::size_t>(number)];
  } else {
    value = ToInt(flags_.StringFlags[static_cast<std::size_t>(number)], 0);
  }
  return true;
}

bool TENZAN::PartFlagNumber(std::string_view part, std::int32_t defaultNumber,
                            std::int32_t& number) {
  // part.front() need not be a flag sign: EvalMark passes literal parts such as "1", whose empty
  // tail gives defaultNumber and passes IndexInRange as any non-sign does.
  number = ToInt(part.substr(1), defaultNumber);
  if (IndexInRange(part.front(), number)) return true;
  Fail(kOperandOutOfRange);
  return false;
}

int TENZAN::Evaluate(int position, std::string_view text, std::int32_t& value) {
  std::string operand;
  ScanFirstOperand(text, position, operand);
  // An empty right side lands here, so "&1=" fails instead of storing 0.
  if (operand.empty()) return Fail(kNoOperand);
  std::int32_t result = 0;
  if (!OperandValue(operand, result)) return -1;
  std::string op;
  // The evaluation runs strictly left to right, so "2+3*4" is (2+3)*4 = 20. A byte after an
  // operand that is not an operator, such as a letter, fails as a missing operator.
  while (!IsPastEnd(text, position)) {
    op.clear();
    ScanOperator(text, position, op);
    if (op.empty()) return Fail(kNoOperator);
    operand.clear();
    ScanOperand(text, position, operand);
    if (operand.empty()) return Fail(kNoOperandAfterOperator);
    // Apply's exceptions are not caught here, so `value` stays unwritten when one is thrown.
    std::int32_t right = 0;
    if (!OperandValue(operand, right)) return -1;
    // Only the first byte of an operator run counts: "3 * -2" is 3 * 2.
    result = Apply(result, right, op.front());
  }
  value = result;
  return 1;
}

int TENZAN::EvalText(int position, std::string_view text, std::string& result) {
  // An empty right side builds the empty text, so "$1=" clears the flag.
  position = std::max(position, 1);
  std::string built;
  std::string part;
  while (!IsPastEnd(text, position)) {
    part.clear();
    CollectPart(text, position, part);
    // A leading "+", a doubled "++" or a part of only blanks is empty, so "a++b" fails on its
    // second part.
    if (part.empty()) return Fail(kEmptyPart);
    if (IsFlagSign(part.front())) {
      std::int32_t number = 0;
      if (!PartFlagNumber(part, 1, number)) return -1;
      const auto n = static_cast<std::size_t>(number);
      if (part.front() == '$') {
        built += flags_.StringFlags[n];
      } else if (part.front() == '%') {
        built += flags_.MessageFlags[n] == 1 ? "１" : "０";
      } else {
        built += ToFullWidth(std::to_string(flags_.NumberFlags[n]));
      }
    } else {
      built += part;
    }
    ++position;  // past the "+", or further past the end
  }
  result = std::move(built);
  return 1;
}

int TENZAN::EvalMark(int position, std::string_view text) {
  // The parts are ORed, but every part is still checked after one gives 1, so "%1+2" fails even
  // with flag 1 set. No parts at all gives 0, so "%1=" clears the flag.
  position = std::max(position, 1);
  bool any = false;
  std::string part;
  while (!IsPastEnd(text, position)) {
    part.clear();
    CollectPart(text, position, part);
    if (part.empty()) return Fail(kEmptyPart);
    std::int32_t number = 0;
    if (!PartFlagNumber(part, 0, number)) return -1;
    if (part.front() == '%') {
      any = any || flags_.MessageFlags[static_cast<std::size_t>(number)] == 1;
    } else {
      // A "$" or "&" part is parsed whole here, not looked up. Only the literals 0 and 1 pass; a
      // part ParseInteger does not read fails too.
      const auto value = platform::ParseInteger(part);
      if (value != 0 && value != 1) return Fail(kNotAMark);
      any = any || value == 1;
    }
    ++position;
  }
  return any ? 1 : 0;
}

int TENZAN::Assign(std::string_view line) {
  // This uses ScanOperand, not ScanFirstOperand, so a left side starting with "-" collects nothing
  // and fails as having no operand.
  int position = 1;
  std::string left;
  ScanOperand(line, position, left);
  if (left.empty()) return Fail(kNoOperand);
  const char kind = left.front();
  if (!IsFlagSign(kind)) return Fail("左辺の文字はフラグ書式( ＄ ％ ＆ )にしてください.");
  // A bare sign, and a left side such as &1&2, name flag 1.
  const std::int32_t number = ToInt(std::string_view(left).substr(1), 1);
  if (!IndexInRange(kind, number)) return Fail("添え字の範囲が定義外です.");
  std::string equals;
  // The "=" must follow the left side with only blanks between. "&1 x=3" stops on the "x" and
  // fails here, while "==" counts as one run.
  ScanEquals(line, position, equals);
  if (equals.empty()) return Fail("= がありません.");
  const auto n = static_cast<std::size_t>(number);
  // Each branch writes its flag only after its evaluation succeeds, so a failing line leaves the
  // flag as it was.
  if (kind == '%') {
    const int mark = EvalMark(position, line);
    if (mark < 0) return -1;
    flags_.MessageFlags[n] = static_cast<std::uint8_t>(mark);
  } else if (kind == '$') {
    std::string text;
    if (EvalText(position, line, text) < 0) return -1;
    flags_.StringFlags[n] = std::move(text);
  } else {
    std::int32_t value = 0;
    if (Evaluate(position, line, value) < 0) return -1;
    flags_.NumberFlags[n] = value;
  }
  return 1;
}

}  // namespace murek
