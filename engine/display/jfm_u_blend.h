// The row kernel of the blend engines: one level applied to a run of bytes, where the rule
// is the same for the blue, green and red bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/simd_path.h"

namespace murek {

// out[i] := the blend at one level of base[i] and overlay[i], for i < count. out may be base
// or overlay itself, but must not overlap them otherwise.
using BlendRowFn = void (*)(const std::uint8_t* base, const std::uint8_t* overlay,
                            std::uint8_t* out, std::size_t count);

// The kernel of Level 0-16 on `path`; nullptr for any other level, or when this build or
// this processor cannot run `path`: a caller that names a path is comparing or measuring
// paths and must not be handed another one. Every path gives the same bytes.
BlendRowFn BlendRowFor(int Level, SimdPath path = FastestPath());

}  // namespace murek
