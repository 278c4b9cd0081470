// The row kernel of the masked draw and the message-window composition: a fore pixel laid
// over a back pixel with the weight that the blue byte of a mask pixel gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/simd_path.h"

namespace murek {

// out[3i..3i+2] := the mask blend of back and fore by the blue byte m of mask pixel i, for
// i < pixels: each byte (back * (m + 1) + fore * (256 - m)) >> 8, so m = 255 keeps back and
// m = 0 gives fore. out may be back or fore itself but must not overlap them otherwise.
using MaskRowFn = void (*)(const std::uint8_t* back, const std::uint8_t* fore,
                           const std::uint8_t* mask, std::uint8_t* out, std::size_t pixels);

// The kernel on `path`, or nullptr when this build or this processor cannot run it: a caller
// that names a path is comparing or measuring paths and must not be handed another one.
MaskRowFn MaskRowFor(SimdPath path = FastestPath());

}  // namespace murek
