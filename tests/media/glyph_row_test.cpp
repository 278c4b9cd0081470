// The glyph blend on every path this machine can run, against the formula applied byte by
// byte, and its clipping to the screen and to the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "media/glyph_row.h"
#include "media/picture.h"
#include "media/simd_path.h"

namespace murek {
namespace {

int ReferenceByte(int screen, int colour, int coverage) {
  const int v = std::min(coverage, 15);
  if (v == 0) return screen;
  const int a = 16 * v + 15;
  return ((255 - a) * screen + a * colour) >> 8;
}

int ChannelOf(GlyphColour colour, std::size_t channel) {
  const int bytes[3] = {colour.Blue, colour.Green, colour.Red};
  return bytes[channel];
}

void ReferenceRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
                  GlyphColour colour) {
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      std::uint8_t& byte = pixels[3 * i + j];
      byte = static_cast<std::uint8_t>(ReferenceByte(byte, ChannelOf(colour, j), coverage[i]));
    }
  }
}

// The kernels of the paths this machine has, each with its name for the failure messages.
struct NamedKernel {
  const char* name;
  GlyphRowFn row;
};

std::vector<NamedKernel> AvailableKernels() {
  std::vector<NamedKernel> kernels;
  for (const SimdPath path : kAllPaths) {
    if (const GlyphRowFn row = GlyphRowFor(path)) kernels.push_back({PathName(path), row});
  }
  return kernels;
}

// Runs a kernel on copies of the given bytes in buffers of exactly their size, so that the
// sanitizer sees any access past either row. The buffers are kept for the next row of the
// same size.
class ExactRows {
 public:
  const std::vector<std::uint8_t>& Run(GlyphRowFn row, const std::uint8_t* pixels,
                                       const std::uint8_t* coverage, std::size_t count,
                                       GlyphColour colour) {
    if (count >= pixels_.size()) {
      pixels_.resize(count + 1);
      coverage_.resize(count + 1);
    }
    std::vector<std::uint8_t>& out = pixels_[count];
    out.assign(pixels, pixels + 3 * count);
    coverage_[count].assign(coverage, coverage + count);
    row(out.data(), coverage_[count].data(), count, colour);
    return out;
  }

 private:
  std::vector<std::vector<std::uint8_t>> pixels_, coverage_;
};

// A sheet row as fonts have them: mostly blank, with strokes of 1-15 and now and then a
// value above 15, which counts as 15.
std::vector<std::uint8_t> SparseCoverage(std::size_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::vector<std::uint8_t> coverage(count);
  for (std::uint8_t& v : coverage) {
    const int p = pick(random);
    v = static_cast<std::uint8_t>(p < 70 ? 0 : p < 95 ? 1 + p % 15 : 16 + p * 37 % 240);
  }
  return coverage;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
  return bytes;
}

TEST(GlyphRowFor, GivesKernelsForExactlyTheAvailablePaths) {
  for (const SimdPath path : kAllPaths) {
    SCOPED_TRACE(PathName(path));
    EXPECT_EQ(GlyphRowFor(path) != nullptr, PathAvailable(path));
    EXPECT_EQ(GlyphRowsFor(path) != nullptr, PathAvailable(path));
  }
  EXPECT_NE(GlyphRowFor(), nullptr);
  EXPECT_NE(GlyphRowsFor(), nullptr);
}

TEST(GlyphRow, GivesThePinnedValues) {
  struct Case {
    int coverage;
    GlyphColour colour;
    std::uint8_t screen[3], expected[3];
  };
  const Case cases[] = {
      {0, {10, 20, 30}, {200, 100, 0}, {200, 100, 0}},
      {1, {0, 0, 0}, {255, 255, 255}, {223, 223, 223}},
      {8, {10, 20, 30}, {200, 100, 0}, {93, 54, 16}},
      {15, {255, 255, 255}, {0, 128, 255}, {254, 254, 254}},
      {16, {255, 255, 255}, {0, 128, 255}, {254, 254, 254}},
      {255, {0, 0, 0}, {0, 128, 255}, {0, 0, 0}},
      {15, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
  };
  constexpr std::size_t kPixels = 41;  // several blocks or chunks, and an end overlapping them
  ExactRows rows;
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReferenceByte(c.screen[i], ChannelOf(c.colour, i), c.coverage), c.expected[i]);
    }
    std::vector<std::uint8_t> screen, expected;
    for (std::size_t x = 0; x < kPixels; ++x) {
      screen.insert(screen.end(), c.screen, c.screen + 3);
      expected.insert(expected.end(), c.expected, c.expected + 3);
    }
    const std::vector<std::uint8_t> coverage(kPixels, static_cast<std::uint8_t>(c.coverage));
    for (const NamedKernel& kernel : AvailableKernels()) {
      SCOPED_TRACE(testing::Message() << kernel.name << " coverage " << c.coverage);
      EXPECT_EQ(rows.Run(kernel.row, screen.data(), coverage.data(), kPixels, c.colour), expected);
    }
  }
}

// Full coverage in white gives 254 over every screen byte; no coverage leaves every byte.
TEST(GlyphRow, FullWhiteGives254AndBlankKeepsEveryScreenByte) {
  struct Case {
    int coverage;
    GlyphColour colour;
    bool keeps;
  };
  const Case cases[] = {
      {15, {255, 255, 255}, false}, {16, {255, 255, 255}, false}, {255, {255, 255, 255}, false},
      {0, {255, 255, 255}, true},   {0, {0, 0, 0}, true},         {0, {1, 128, 254}, true},
  };
  constexpr std::size_t kPixels = 86;  // 258 bytes: every screen byte in each channel
  std::vector<std::uint8_t> screen(kPixels * 3);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i);
  ExactRows rows;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> coverage(kPixels, static_cast<std::uint8_t>(c.coverage));
    const std::vector<std::uint8_t> expected =
        c.keeps ? screen : std::vector<std::uint8_t>(screen.size(), 254);
    for (const NamedKernel& kernel : AvailableKernels()) {
      SCOPED_TRACE(testing::Message() << kernel.name << " coverage " << c.coverage);
      EXPECT_EQ(rows.Run(kernel.row, screen.data(), coverage.data(), kPixels, c.colour), expected);
    }
  }
}

// Colour k puts k + 85 j in channel j, so over the 256 colours each channel meets every
// colour byte. For each, pixel p has coverage p mod 256 and screen bytes whose pairs with it
// cover all 65536 in every channel; the pixels are cut into rows of 1 to 41.
TEST(GlyphRow, MatchesTheFormulaForEveryTriple) {
  constexpr std::size_t kPixels = 256 * 256;
  constexpr std::size_t kLongestRow = 41;
  std::vector<std::uint8_t> coverage(kPixels), screen(kPixels * 3);
  for (std::size_t p = 0; p < kPixels; ++p) {
    coverage[p] = static_cast<std::uint8_t>(p);
    for (std::size_t j = 0; j < 3; ++j) {
      screen[p * 3 + j] = static_cast<std::uint8_t>(p / 256 + p + 101 * j);
    }
  }
  const std::vector<NamedKernel> kernels = AvailableKernels();
  ExactRows rows;
  std::vector<std::uint8_t> expected(screen.size());
  for (int k = 0; k < 256; ++k) {
    const GlyphColour colour{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k + 85),
                             static_cast<std::uint8_t>(k + 170)};
    expected = screen;
    ReferenceRow(expected.data(), coverage.data(), kPixels, colour);
    for (const NamedKernel& kernel : kernels) {
      std::size_t count = 1;
      for (std::size_t first = 0; first < kPixels;
           first += count, count = count % kLongestRow + 1) {
        count = std::min(count, kPixels - first);
        const std::vector<std::uint8_t>& out =
            rows.Run(kernel.row, screen.data() + 3 * first, coverage.data() + first, count, colour);
        // Compared whole first: the search for the byte that differs is slow unoptimized.
        if (std::memcmp(out.data(), expected.data() + 3 * first, out.size()) == 0) continue;
        const auto [got, want] =
            std::mismatch(out.begin(), out.end(), expected.begin() + 3 * first);
        const std::size_t i = 3 * first + static_cast<std::size_t>(got - out.begin());
        FAIL() << kernel.name << ", row of " << count << ": screen " << int{screen[i]} << " colour "
               << ChannelOf(colour, i % 3) << " coverage " << int{coverage[i / 3]} << " gave "
               << int{*got} << ", not " << int{*want};
      }
    }
  }
}

// Blank stretches may be skipped whole; the one inked pixel in them, wherever it lies, must
// still be blended.
TEST(GlyphRow, BlendsTheOneInkedPixelOfABlankRow) {
  constexpr std::uint8_t kInks[] = {1, 15, 16, 255};
  constexpr GlyphColour kColour{250, 5, 128};
  std::mt19937 random(20);
  ExactRows rows;
  for (const NamedKernel& kernel : AvailableKernels()) {
    for (std::size_t count = 1; count <= 41; ++count) {
      const std::vector<std::uint8_t> screen = RandomBytes(count * 3, random);
      for (std::size_t inked = 0; inked < count; ++inked) {
        SCOPED_TRACE(testing::Message()
                     << kernel.name << " row of " << count << ", pixel " << inked);
        std::vector<std::uint8_t> coverage(count, 0);
        coverage[inked] = kInks[inked % std::size(kInks)];
        std::vector<std::uint8_t> expected = screen;
        ReferenceRow(expected.data(), coverage.data(), count, kColour);
        EXPECT_EQ(rows.Run(kernel.row, screen.data(), coverage.data(), count, kColour), expected);
      }
    }
  }
}

// Rows of any width, starting at any pixel of a longer row: the bytes before the start and
// the guard bytes after the end stay as they were.
TEST(GlyphRow, WritesExactlyTheRowAtAnyWidthAndStart) {
  constexpr std::size_t kGuard = 64;
  constexpr std::uint8_t kUntouched = 0xA5;
  std::vector<std::size_t> widths;
  for (std::size_t width = 1; width <= 41; ++width) widths.push_back(width);
  widths.insert(widths.end(), {47, 48, 49, 63, 64, 65, 639, 640});
  std::mt19937 random(102);
  for (const NamedKernel& kernel : AvailableKernels()) {
    for (const std::size_t width : widths) {
      for (std::size_t start = 0; start < 4; ++start) {
        SCOPED_TRACE(testing::Message() << kernel.name << " width " << width << " start " << start);
        const GlyphColour colour{static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random())};
        const std::vector<std::uint8_t> coverage = SparseCoverage(width, random);
        const std::vector<std::uint8_t> row = RandomBytes(width * 3, random);
        std::vector<std::uint8_t> pixels((start + width) * 3 + kGuard, kUntouched);
        std::copy(row.begin(), row.end(), pixels.begin() + start * 3);
        std::vector<std::uint8_t> expected = pixels;
        ReferenceRow(expected.data() + start * 3, coverage.data(), width, colour);
        kernel.row(pixels.data() + start * 3, coverage.data(), width, colour);
        EXPECT_EQ(pixels, expected);
      }
    }
  }
}

// Several rows in one call, at any strides: each row is blended as alone, and the bytes
// between rows, in the pixels and in the coverage, are neither written nor counted.
TEST(GlyphRows, BlendsEachRowAndNothingBetween) {
  struct Case {
    std::size_t count, rows, pixelGap, coverageGap;
  };
  const Case cases[] = {
      {20, 20, 1860, 40}, {20, 20, 0, 0}, {1, 3, 5, 2},   {15, 4, 3, 1},
      {16, 4, 0, 7},      {17, 3, 2, 0},  {21, 5, 1, 3},  {41, 3, 6, 5},
      {64, 2, 0, 0},      {20, 0, 0, 0},  {13, 20, 9, 4},
  };
  constexpr std::uint8_t kGap = 0x5A;
  constexpr GlyphColour kColour{17, 240, 99};
  std::mt19937 random(7);
  for (const SimdPath path : kAllPaths) {
    const GlyphRowsFn rows = GlyphRowsFor(path);
    if (rows == nullptr) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << PathName(path) << " " << c.rows << " rows of " << c.count
                                      << ", gaps " << c.pixelGap << " and " << c.coverageGap);
      const std::size_t stride = 3 * c.count + c.pixelGap;
      const std::size_t coverageStride = c.count + c.coverageGap;
      // The last row ends its buffers, so that the sanitizer sees any access past it.
      std::vector<std::uint8_t> pixels(c.rows * stride - (c.rows > 0 ? c.pixelGap : 0), kGap);
      std::vector<std::uint8_t> coverage(c.rows * coverageStride - (c.rows > 0 ? c.coverageGap : 0),
                                         kGap);
      std::vector<std::uint8_t> expected = pixels;
      for (std::size_t r = 0; r < c.rows; ++r) {
        const std::vector<std::uint8_t> rowCoverage = SparseCoverage(c.count, random);
        const std::vector<std::uint8_t> row = RandomBytes(3 * c.count, random);
        std::copy(rowCoverage.begin(), rowCoverage.end(), coverage.begin() + r * coverageStride);
        std::copy(row.begin(), row.end(), pixels.begin() + r * stride);
        std::copy(row.begin(), row.end(), expected.begin() + r * stride);
        ReferenceRow(expected.data() + r * stride, rowCoverage.data(), c.count, kColour);
      }
      rows(pixels.data(), stride, coverage.data(), coverageStride, c.count, c.rows, kColour);
      EXPECT_EQ(pixels, expected);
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
    EXPECT_TRUE(screen == expected) << "on the fastest path";
    for (const SimdPath path : kAllPaths) {
      if (const GlyphRowsFn rows = GlyphRowsFor(path)) {
        screen = original;
        BlendGlyph(rows, screen, c.x, c.y, sheet, c.cellX, c.cellY, kColour);
        EXPECT_TRUE(screen == expected) << PathName(path);
      }
    }
  }
}

}  // namespace
}  // namespace murek
