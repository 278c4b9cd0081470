// The engine's error channel: script errors are never exceptions; the failing step sets
// the code and text (TMainform::ErrorCode, TMainform::ErrorText) and the tick reports them.
#pragma once

#include <string>
#include <utility>

namespace murek {

struct ErrorChannel {
  int& Code;
  std::string& Text;

  void Set(int code, std::string text) const {
    Code = code;
    Text = std::move(text);
  }
};

}  // namespace murek
