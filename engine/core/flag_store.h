// FlagStore: the script flags as the expression evaluator and the conditions see them: references
// to the main window's arrays, so those two need nothing else of the window.
#pragma once

#include <array>
#include <string>

#include "engine/services/mesflag_file.h"

namespace murek {

struct FlagStore {
  static constexpr int kFlagCount = 256;

  static bool IsFlagIndex(int number) { return number >= 1 && number <= kFlagCount; }
  static bool IsMessageFlagIndex(int number) { return number >= 1 && number <= kMesFlagCount; }

  MesFlags& MessageFlags;                                // [0] unused
  std::array<int, kFlagCount + 1>& NumberFlags;          // [0] unused
  std::array<std::string, kFlagCount + 1>& StringFlags;  // [0] unused
};

}  // namespace murek
