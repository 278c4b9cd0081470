// The engine's error channel: script errors are never exceptions; the failing step sets
// the code and text (TMainform::ErrorCode, TMainform::ErrorText) and the tick reports them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/paths.h"

namespace murek {

struct ErrorChannel {
  int& Code;
  std::string& Text;
  // The engine's files, for naming a file as the player finds it on disk; without them a
  // path is named as given.
  const platform::PathResolver* Files = nullptr;

  std::string Shown(std::string_view path) const {
    return Files != nullptr ? Files->Shown(path) : std::string(path);
  }

  void Set(int code, std::string text) const {
    Code = code;
    Text = std::move(text);
  }
};

}  // namespace murek
