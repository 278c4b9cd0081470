// TENZAN: flag assignments and the integer and text expressions of both script languages.
//
// Positions count bytes from 1; a position past the end of the text means nothing is left.
// Every operation that can fail returns -1 and leaves its message in ErrorText.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/flag_store.h"

namespace murek {

class TENZAN {
 public:
  explicit TENZAN(FlagStore flags) : flags_(flags) {}

  // Runs one KELMO assignment line ("$", "%" or "&" flag, "=", right side); 1 on success.
  int Assign(std::string_view line);
  // Integer expression from `position` to the end, strictly left to right.
  int Evaluate(int position, std::string_view text, std::int32_t& value);
  // Text made of "+"-separated parts; flags give their text or full-width digits.
  int EvalText(int position, std::string_view text, std::string& result);
  // Value of a message-flag assignment: 1 set, 0 clear, -1 error.
  int EvalMark(int position, std::string_view text);

  // Whether `number` names a flag of the kind `sign`; any other sign passes.
  static bool IndexInRange(char sign, std::int32_t number);
  // "-12" becomes the full-width "－１２".
  static std::string ToFullWidth(std::string_view decimal);

  // Scanners: from `position`, append the run of bytes of their class to `collected`,
  // passing over blanks (space, tab) before and inside the run; `position` is left on the
  // first other byte, or past the end.
  // Flag signs and digits, and a "-" while nothing is collected yet.
  static void ScanFirstOperand(std::string_view text, int& position, std::string& collected);
  // Flag signs and digits.
  static void ScanOperand(std::string_view text, int& position, std::string& collected);
  // "*", "+", "-", "/".
  static void ScanOperator(std::string_view text, int& position, std::string& collected);
  static void ScanEquals(std::string_view text, int& position, std::string& collected);

  // a op b in 32-bit two's complement, wrapping; "/" truncates toward zero. Throws
  // std::domain_error for a division by zero and for -2147483648 / -1.
  static std::int32_t Apply(std::int32_t a, std::int32_t b, char op);

  std::string ErrorText;  // of the last failed assignment or expression

 private:
  // Value of an operand the scanners collected; false (with ErrorText) for a flag number
  // out of range.
  bool OperandValue(std::string_view operand, std::int32_t& value);
  // The flag named by a part of EvalText or EvalMark; false (with ErrorText) out of range.
  bool PartFlagNumber(std::string_view part, std::int32_t defaultNumber, std::int32_t& number);
  // Keeps the message; the -1 every failing operation answers.
  int Fail(std::string_view message) {
    ErrorText = message;
    return -1;
  }

  FlagStore flags_;
};

inline TENZAN* ENZAN = nullptr;

}  // namespace murek
