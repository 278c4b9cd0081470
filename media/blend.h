// The blend, dissolve and flip-book engines, on any pictures: the graphics object runs them
// on its screen. A blend's row kernel applies one level to a run of bytes, where the rule is
// the same for the blue, green and red bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/picture.h"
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

// One source row of a flip-book cell enlarged five times: the first `pixels` pixels of
// rows[0, rowCount), 1 <= rowCount <= 5, target pixel x taking pixel x div 5 of `from`, which
// is read no further than those.
using EnlargeRowsFn = void (*)(const std::uint8_t* from, std::uint8_t* const* rows, int rowCount,
                               std::size_t pixels);

// The kernel on `path`, or nullptr when this build or this processor cannot run it.
EnlargeRowsFn EnlargeRowsFor(SimdPath path = FastestPath());

// The two pictures of a blend have types of their own, so that swapping them cannot compile.
struct BlendBase {
  explicit BlendBase(const Picture24& picture) : picture(picture) {}
  const Picture24& picture;
};
struct BlendOverlay {
  explicit BlendOverlay(const Picture24& picture) : picture(picture) {}
  const Picture24& picture;
};

// Level 0-16 is the overlay's weight in sixteenths; any other level blends nothing. A
// rectangle drawn on a screen is clipped to 640x480 as well as to the screen picture.
// Base whole onto the screen, with Overlay blended in at (X, Y).
void BlendWhole(Picture24& screen, BlendBase Base, int X, int Y, BlendOverlay Overlay, int Level);
// SrcRect of Overlay blended over the screen at (X, Y), the band rows refreshed from Base.
void BlendRect(Picture24& screen, BlendBase Base, int X, int Y, const Rect& SrcRect,
               BlendOverlay Overlay, int Level);
// As BlendRect, into Dest, which first takes Base's size.
void BlendRectInto(Picture24& Dest, BlendBase Base, int X, int Y, const Rect& SrcRect,
                   BlendOverlay Overlay, int Level);
// Base and Overlay blended over (X, Y, X + W, Y + H) of Dest, each read at the same place.
void BlendRegion(Picture24& Dest, BlendOverlay Overlay, BlendBase Base, int X, int Y, int W, int H,
                 int Level);
// One position (Phase 1-16) of every 4x4 block of SrcRect of Src drawn at (X, Y).
void Dissolve(Picture24& screen, int X, int Y, const Rect& SrcRect, const Picture24& Src,
              int Phase);
// Cell 0-24 of a 5x5 sheet of 128x96 cells, enlarged five times over the whole screen.
void ShowFlipCell(Picture24& screen, const Picture24& Sheet, int Cell);
// The same enlargement drawn into `work`, which then replaces Sheet.
void FlipCellOver(Picture24& Sheet, int Cell, Picture24& work);

}  // namespace murek
