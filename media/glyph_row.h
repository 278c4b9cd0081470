// The glyph blend: a cell of an 8-bit coverage sheet laid over 24-bit pixels in one colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/picture.h"
#include "media/simd_path.h"

namespace murek {

// A colour in the byte order of the pixels: blue, green, red.
struct GlyphColour {
  std::uint8_t Blue = 0, Green = 0, Red = 0;
};

// For i < pixels with coverage v = coverage[i] above 0 (values above 15 count as 15) and
// a = 16 v + 15, each byte b of pixel i becomes ((255 - a) b + a c) >> 8, c being the
// colour's byte for it; pixels of coverage 0 keep their bytes.
using GlyphRowFn = void (*)(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
                            GlyphColour colour);

// The kernel on `path`, or nullptr when this build or this processor cannot run it.
GlyphRowFn GlyphRowFor(SimdPath path = FastestPath());

// The same over `rows` rows of `count` pixels, each `stride` bytes past the one before in
// pixels and `coverageStride` bytes in coverage: a whole glyph in one call.
using GlyphRowsFn = void (*)(std::uint8_t* pixels, std::size_t stride, const std::uint8_t* coverage,
                             std::size_t coverageStride, std::size_t count, std::size_t rows,
                             GlyphColour colour);

GlyphRowsFn GlyphRowsFor(SimdPath path = FastestPath());

inline constexpr int kGlyphSize = 20;

// Blends the 20x20 cell of `sheet` whose top-left corner is (cellX, cellY) onto `picture` at
// (x, y), clipped to the picture. A cell not wholly inside the sheet draws nothing.
void BlendGlyph(Picture24& picture, long long x, long long y, const Picture8& sheet,
                long long cellX, long long cellY, GlyphColour colour);

// The same through the kernel `rows`, for the tests and benchmarks that compare the paths.
void BlendGlyph(GlyphRowsFn rows, Picture24& picture, long long x, long long y,
                const Picture8& sheet, long long cellX, long long cellY, GlyphColour colour);

}  // namespace murek
