#include "media/glyph_row.h"

#include <algorithm>

#include "media/clip.h"

namespace murek {
namespace {

void GlyphRowPortable(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
                      GlyphColour colour) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned v = std::min<unsigned>(coverage[i], 15);
    if (v == 0) continue;
    const unsigned a = 16 * v + 15;
    std::uint8_t* p = pixels + 3 * i;
    p[0] = static_cast<std::uint8_t>(((255 - a) * p[0] + a * colour.Blue) >> 8);
    p[1] = static_cast<std::uint8_t>(((255 - a) * p[1] + a * colour.Green) >> 8);
    p[2] = static_cast<std::uint8_t>(((255 - a) * p[2] + a * colour.Red) >> 8);
  }
}

}  // namespace

GlyphRowFn GlyphRowFor(SimdPath path) {
  return KernelOf<GlyphRowFn>(path, GlyphRowPortable, GlyphRowPortable, GlyphRowPortable);
}

void BlendGlyph(Picture24& picture, long long x, long long y, const Picture8& sheet,
                long long cellX, long long cellY, GlyphColour colour) {
  // Both tests are written so that no coordinate, however far off, overflows a sum; past
  // them every value is within a picture's size of the picture.
  if (cellX < 0 || cellY < 0 || cellX > sheet.Width() - kGlyphSize ||
      cellY > sheet.Height() - kGlyphSize) {
    return;
  }
  if (x <= -kGlyphSize || y <= -kGlyphSize || x >= picture.Width() || y >= picture.Height()) {
    return;
  }
  const ClippedDraw d = Clip(x, y, WideRect{cellX, cellY, cellX + kGlyphSize, cellY + kGlyphSize},
                             sheet.Width(), sheet.Height(), picture.Width(), picture.Height());
  if (d.Empty()) return;
  static const GlyphRowFn row = GlyphRowFor();
  for (int r = 0; r < d.height; ++r) {
    row(picture.Row(d.destY + r) + 3 * static_cast<std::size_t>(d.destX),
        sheet.Row(d.srcY + r) + d.srcX, static_cast<std::size_t>(d.width), colour);
  }
}

}  // namespace murek
