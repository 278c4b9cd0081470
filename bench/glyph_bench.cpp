// A full page of text on each path beside a plain copy of one 640x480 frame: 415 glyphs, each
// blended twice from a font sheet, its shadow in black and then itself in a colour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "bench/frame_bench.h"
#include "media/glyph_row.h"

namespace murek {
namespace {

constexpr int kSheetColumns = 16;
constexpr int kSheetRows = 16;
constexpr int kGlyphs = 415;
constexpr int kPageColumns = 30;  // 20-pixel glyphs across a 640-pixel screen, with margins
constexpr int kLineHeight = 32;

// Coverage as a font sheet holds it: each cell blank but for a few strokes two pixels wide,
// full (15) along their middle and fading over their edges (1-14), inside a 2-pixel margin.
Picture8 FontSheet() {
  Picture8 sheet(kSheetColumns * kGlyphSize, kSheetRows * kGlyphSize);
  std::mt19937 random(415);
  std::uniform_real_distribution<double> point(2.0, kGlyphSize - 3.0);
  std::uniform_int_distribution<int> strokes(3, 6);
  for (int cell = 0; cell < kSheetColumns * kSheetRows; ++cell) {
    const int left = cell % kSheetColumns * kGlyphSize;
    const int top = cell / kSheetColumns * kGlyphSize;
    for (int stroke = strokes(random); stroke > 0; --stroke) {
      const double x0 = point(random), y0 = point(random), x1 = point(random), y1 = point(random);
      const double length = std::max(std::hypot(x1 - x0, y1 - y0), 1.0);
      for (int y = 0; y < kGlyphSize; ++y) {
        for (int x = 0; x < kGlyphSize; ++x) {
          // Distance from (x, y) to the segment.
          const double t = std::clamp(
              ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (length * length), 0.0, 1.0);
          const double distance = std::hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0)));
          const int v = static_cast<int>(std::lround(15 * std::clamp(2.0 - distance, 0.0, 1.0)));
          std::uint8_t& coverage = sheet.Row(top + y)[left + x];
          coverage = static_cast<std::uint8_t>(std::max<int>(coverage, v));
        }
      }
    }
  }
  return sheet;
}

// Argument: the path.
void BM_GlyphPage(benchmark::State& state) {
  const SimdPath path = bench::PathArg(state);
  state.SetLabel(PathName(path));
  const GlyphRowsFn rows = GlyphRowsFor(path);
  const Picture8 sheet = FontSheet();
  Picture24 screen(kScreenWidth, kScreenHeight);
  for (int y = 0; y < screen.Height(); ++y) {
    std::uint8_t* pixels = screen.Row(y);
    for (std::size_t i = 0; i < screen.Stride(); ++i) pixels[i] = static_cast<std::uint8_t>(i + y);
  }
  constexpr GlyphColour kShadow{0, 0, 0};
  constexpr GlyphColour kText{255, 255, 255};
  bench::MeasureFrames(state, [&] {
    for (int glyph = 0; glyph < kGlyphs; ++glyph) {
      const int x = 10 + glyph % kPageColumns * kGlyphSize;
      const int y = 16 + glyph / kPageColumns * kLineHeight;
      const int cell = glyph * 37 % (kSheetColumns * kSheetRows);
      const int cellX = cell % kSheetColumns * kGlyphSize;
      const int cellY = cell / kSheetColumns * kGlyphSize;
      BlendGlyph(rows, screen, x + 1, y + 1, sheet, cellX, cellY, kShadow);
      BlendGlyph(rows, screen, x, y, sheet, cellX, cellY, kText);
    }
  });
}

BENCHMARK(BM_GlyphPage)->ArgsProduct({bench::AvailablePathArgs()})->ArgNames({"path"});

}  // namespace
}  // namespace murek
