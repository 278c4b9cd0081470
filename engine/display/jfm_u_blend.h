// The row kernel of the blend engines: one level applied to a run of bytes, where the rule
// is the same for the blue, green and red bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace murek {

// out[i] := the blend at one level of base[i] and overlay[i], for i < count. out may be base
// or overlay itself, but must not overlap them otherwise.
using BlendRowFn = void (*)(const std::uint8_t* base, const std::uint8_t* overlay,
                            std::uint8_t* out, std::size_t count);

enum class BlendPath {
  kFastest,   // SSE2 where the target has it
  kPortable,  // 64-bit words, for targets without SSE2
};

// The kernel of Level 0-16; nullptr for any other level.
BlendRowFn BlendRowFor(int Level, BlendPath path = BlendPath::kFastest);

}  // namespace murek
