// The glyph blend against the formula applied byte by byte, and its clipping to the screen
// and to the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "media/glyph_row.h"
#include "media/picture.h"

namespace murek {
namespace {

int ReferenceByte(int screen, int colour, int coverage) {
  const int v = std::min(coverage, 15);
  if (v == 0) return screen;
  const int a = 16 * v + 15;
  return ((255 - a) * screen + a * colour) >> 8;
}

void ReferenceRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
                  GlyphColour colour) {
  const int channels[3] = {colour.Blue, colour.Green, colour.Red};
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      std::uint8_t& byte = pixels[3 * i + j];
      byte = static_cast<std::uint8_t>(ReferenceByte(byte, channels[j], coverage[i]));
    }
  }
}

// The screen's pixels, each byte from its place, so that no two pixels look alike.
Picture24 PatternedScreen() {
  Picture24 screen(kScreenWidth, kScreenHeight);
  for (int y = 0; y < screen.Height(); ++y) {
    std::uint8_t* row = screen.Row(y);
    for (std::size_t i = 0; i < screen.Stride(); ++i) {
      row[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(y) * 13);
    }
  }
  return screen;
}

// Every sheet pixel inked, values 1-40, so that any pixel drawn shows.
Picture8 InkedSheet(int width, int height) {
  Picture8 sheet(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      sheet.Row(y)[x] = static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 40);
  }
  return sheet;
}

TEST(BlendGlyph, DrawsTheCellClippedToTheScreenAndOnlyWholeCells) {
  constexpr long long kMin = LLONG_MIN, kMax = LLONG_MAX;
  // The screen rectangle the cell lands on, empty when nothing is drawn.
  struct Drawn {
    int left, top, right, bottom;
  };
  struct Case {
    const char* name;
    long long x, y;
    int sheetWidth, sheetHeight;
    long long cellX, cellY;
    Drawn drawn;
  };
  const Case cases[] = {
      {"top left", 0, 0, 60, 60, 0, 0, {0, 0, 20, 20}},
      {"inner cell", 100, 200, 60, 60, 20, 40, {100, 200, 120, 220}},
      {"last cell", 300, 10, 60, 60, 40, 40, {300, 10, 320, 30}},
      {"bottom right", 620, 460, 60, 60, 0, 20, {620, 460, 640, 480}},
      {"off the left", -7, 50, 60, 60, 20, 0, {0, 50, 13, 70}},
      {"off the top", 50, -7, 60, 60, 0, 20, {50, 0, 70, 13}},
      {"off the right", 630, 50, 60, 60, 20, 20, {630, 50, 640, 70}},
      {"off the bottom", 50, 470, 60, 60, 20, 20, {50, 470, 70, 480}},
      {"one corner pixel", -19, -19, 60, 60, 0, 0, {0, 0, 1, 1}},
      {"last screen pixel", 639, 479, 60, 60, 0, 0, {639, 479, 640, 480}},
      {"just left", -20, 50, 60, 60, 0, 0, {}},
      {"just above", 50, -20, 60, 60, 0, 0, {}},
      {"just right", 640, 50, 60, 60, 0, 0, {}},
      {"just below", 50, 480, 60, 60, 0, 0, {}},
      {"x far left", kMin, 50, 60, 60, 0, 0, {}},
      {"x far right", kMax, 50, 60, 60, 0, 0, {}},
      {"y far up", 50, kMin, 60, 60, 0, 0, {}},
      {"y far down", 50, kMax, 60, 60, 0, 0, {}},
      {"x near the far right", kMax - 5, 50, 60, 60, 0, 0, {}},
      {"y near the far top", 50, kMin + 5, 60, 60, 0, 0, {}},
      {"negative cell column", 50, 50, 60, 60, -1, 0, {}},
      {"negative cell row", 50, 50, 60, 60, 0, -1, {}},
      {"cell past the right edge", 50, 50, 60, 60, 41, 0, {}},
      {"cell past the bottom edge", 50, 50, 60, 60, 0, 41, {}},
      {"sheet narrower than a cell", 50, 50, 19, 60, 0, 0, {}},
      {"sheet lower than a cell", 50, 50, 60, 19, 0, 0, {}},
      {"cell column far right", 50, 50, 60, 60, kMax, 0, {}},
      {"cell row far down", 50, 50, 60, 60, 0, kMax - 10, {}},
      {"cell column far left", 50, 50, 60, 60, kMin, 0, {}},
      {"everything far off", kMin, kMax, 60, 60, kMax, kMin, {}},
  };
  constexpr GlyphColour kColour{30, 200, 90};
  const Picture24 original = PatternedScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture8 sheet = InkedSheet(c.sheetWidth, c.sheetHeight);
    Picture24 expected = original;
    for (int y = c.drawn.top; y < c.drawn.bottom; ++y) {
      for (int x = c.drawn.left; x < c.drawn.right; ++x) {
        const std::uint8_t coverage =
            sheet.Row(static_cast<int>(c.cellY + (y - c.y)))[c.cellX + (x - c.x)];
        ReferenceRow(expected.Row(y) + 3 * x, &coverage, 1, kColour);
      }
    }
    Picture24 screen = original;
    BlendGlyph(screen, c.x, c.y, sheet, c.cellX, c.cellY, kColour);
    EXPECT_TRUE(screen == expected);
  }
}

}  // namespace
}  // namespace murek
