// The flag expressions and the conditions, on fuzzed text over fuzzed flags.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/enzan_u.h"
#include "engine/core/loop_u.h"
#include "require.h"

namespace {

using murek::FlagStore;
using murek::fuzz::Require;

// Storage behind a FlagStore: index 0 plus kFlagCount flags of each kind. The checks copy the
// whole struct before a run and compare it afterwards to find what changed.
struct Flags {
  murek::MesFlags message{};
  std::array<int, FlagStore::kFlagCount + 1> numbers{};
  std::array<std::string, FlagStore::kFlagCount + 1> strings;

  FlagStore Store() { return {message, numbers, strings}; }
  // Compares all three arrays, so a change to any flag of any kind makes two Flags unequal.
  friend bool operator==(const Flags&, const Flags&) = default;
};

// A few flags set from the input, kept low so that the text can name them.
void SetFlags(FuzzedDataProvider& input, Flags& flags) {
  // Up to six writes to indices 1 to 12. A message flag may get 2, which ChangedFlags accepts only
  // while it stays unchanged.
  for (int n = input.ConsumeIntegralInRange(0, 6); n > 0; --n) {
    const auto at = input.ConsumeIntegralInRange<std::size_t>(1, 12);
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0:
        flags.numbers[at] = input.ConsumeIntegral<int>();
        break;
      case 1:
        flags.strings[at] = input.ConsumeRandomLengthString(12);
        break;
      default:
        flags.message[at] = input.ConsumeIntegralInRange<std::uint8_t>(0, 2);
        break;
    }
  }
}

// How many flags differ; a message flag that changed must hold 0 or 1.
int ChangedFlags(const Flags& before, const Flags& after) {
  int changed = 0;
  // Uses the message array's own size rather than kFlagCount + 1.
  for (std::size_t i = 0; i < before.message.size(); ++i) {
    if (before.message[i] == after.message[i]) continue;
    Require(after.message[i] <= 1, "a message flag is assigned 0 or 1");
    ++changed;
  }
  for (std::size_t i = 0; i < before.numbers.size(); ++i) {
    // Numbers and strings share the kFlagCount + 1 size, so one loop covers both.
    changed += before.numbers[i] != after.numbers[i] ? 1 : 0;
    changed += before.strings[i] != after.strings[i] ? 1 : 0;
  }
  return changed;
}

// A failure answers -1 with a reason; anything else is `first` to `last`.
void CheckAnswer(int answer, int first, int last, const std::string& errorText) {
  // For example, with first 0 and last 1, the answers −1, 0 and 1 pass and 2 fails.
  Require(answer == -1 || (answer >= first && answer <= last), "an answer within its range");
  Require(answer != -1 || !errorText.empty(), "a failure says why");
}

// Division by zero and -2147483648 / -1 leave through std::domain_error, to the tick's
// exception path; so does nothing else.
template <typename Run>
bool RunExpression(Run run) {
  // Any other exception is not caught and ends the fuzz run as a finding.
  try {
    run();
    return true;
  } catch (const std::domain_error&) {
    return false;
  }
}

void CheckEnzan(Flags& flags, int what, int position, const std::string& text) {
  const Flags before = flags;
  murek::TENZAN enzan(flags.Store());
  switch (what) {
    case 0: {
      // 12345 is a sentinel that a failed Evaluate must leave untouched.
      std::int32_t value = 12345;
      int answer = 0;
      // A domain_error skips the answer checks but still reaches the flag check at the end of the
      // function.
      if (!RunExpression([&] { answer = enzan.Evaluate(position, text, value); })) break;
      CheckAnswer(answer, 1, 1, enzan.ErrorText);
      Require(answer == 1 || value == 12345, "a failed expression leaves the value");
      break;
    }
    case 1: {
      std::string result = "kept";
      // EvalText runs without RunExpression, so any exception from it ends the run.
      const int answer = enzan.EvalText(position, text, result);
      CheckAnswer(answer, 1, 1, enzan.ErrorText);
      Require(answer == 1 || result == "kept", "a failed text leaves the result");
      break;
    }
    case 2:
      CheckAnswer(enzan.EvalMark(position, text), 0, 1, enzan.ErrorText);
      break;
    default: {
      int answer = 0;
      if (!RunExpression([&] { answer = enzan.Assign(text); })) {
        Require(flags == before, "an expression that throws assigns nothing");
        return;
      }
      CheckAnswer(answer, 1, 1, enzan.ErrorText);
      // A successful assignment may change at most one flag, or none if it rewrites the same
      // value; a failed one changes none.
      Require(ChangedFlags(before, flags) <= (answer == 1 ? 1 : 0),
              "an assignment changes its one flag, a failed one none");
      // Returns early because an assignment may change flags, unlike the other cases.
      return;
    }
  }
  Require(flags == before, "an expression changes no flag");
}

void CheckLoop(Flags& flags, const std::string& left, const std::string& op,
               const std::string& right, int kind) {
  const Flags before = flags;
  murek::TLOOP loop(flags.Store());
  const int result = loop.Compare(left, op, right);
  CheckAnswer(result, 0, 1, loop.ErrorText);
  // Opposite operators answer opposite results whenever both are answered.
  static constexpr std::array<std::array<const char*, 2>, 3> kOpposites = {
      {{"=", "<>"}, {"<", ">="}, {">", "<="}}};
  for (const auto& pair : kOpposites) {
    // For example, if "=" answers 1 then "<>" must answer 0; a pair is skipped when either side
    // fails.
    const int a = loop.Compare(left, pair[0], right);
    const int b = loop.Compare(left, pair[1], right);
    Require(a < 0 || b < 0 || a + b == 1, "opposite operators answer opposite results");
  }
  // Cleared so the check below sees only ApplyMode's failure text, not text left by the Compare
  // calls.
  loop.ErrorText.clear();
  // A failed comparison is passed on as 0 so that ApplyMode still runs.
  const int mode = loop.ApplyMode(op, result < 0 ? 0 : result, kind);
  CheckAnswer(mode, 0, 1, loop.ErrorText);
  Require(flags == before, "a condition changes no flag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Flags flags;
  SetFlags(input, flags);
  // The order of these reads fixes how each input byte is used, so changing it gives the existing
  // corpus new meanings.
  const int what = input.ConsumeIntegralInRange(0, 4);
  const int kind = input.ConsumeIntegralInRange(1, 2);
  // The range includes −1, so a negative position is tried too.
  const int position = input.ConsumeIntegralInRange(-1, 8);
  // Choice 4 tests conditions; 0 to 3 pick an expression evaluator.
  if (what == 4) {
    const std::string left = input.ConsumeRandomLengthString(16);
    const std::string op = input.ConsumeRandomLengthString(4);
    CheckLoop(flags, left, op, input.ConsumeRemainingBytesAsString(), kind);
  } else {
    CheckEnzan(flags, what, position, input.ConsumeRemainingBytesAsString());
  }
  return 0;
}
