// The mask blend row kernel on every path this machine can run, against the formula applied
// byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "media/mask_row.h"
#include "media/simd_path.h"

namespace murek {
namespace {

int ReferenceMix(int back, int fore, int m) { return (back * (m + 1) + fore * (256 - m)) >> 8; }

// Every byte from the blue byte of its own pixel of mask.
std::vector<std::uint8_t> ReferenceRow(const std::uint8_t* back, const std::uint8_t* fore,
                                       const std::uint8_t* mask, std::size_t pixels) {
  std::vector<std::uint8_t> out(pixels * 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(ReferenceMix(back[i], fore[i], mask[i - i % 3]));
  }
  return out;
}

// Rows of exactly `pixels` pixels, so that the sanitizer sees any read past their end.
struct Rows {
  std::vector<std::uint8_t> back, fore, mask;
};

Rows RandomRows(std::size_t pixels, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  Rows rows{std::vector<std::uint8_t>(pixels * 3), std::vector<std::uint8_t>(pixels * 3),
            std::vector<std::uint8_t>(pixels * 3)};
  for (std::size_t i = 0; i < pixels * 3; ++i) {
    rows.back[i] = static_cast<std::uint8_t>(byte(random));
    rows.fore[i] = static_cast<std::uint8_t>(byte(random));
    // The extremes and their neighbours often, as the kernels may treat them apart.
    const int pick = byte(random);
    rows.mask[i] = static_cast<std::uint8_t>(pick < 16 ? 0 : pick < 32 ? 255 : byte(random));
  }
  return rows;
}

TEST(MaskRowFor, GivesAKernelForExactlyTheAvailablePaths) {
  for (const SimdPath path : kAllPaths) {
    SCOPED_TRACE(PathName(path));
    EXPECT_EQ(MaskRowFor(path) != nullptr, PathAvailable(path));
  }
  EXPECT_NE(MaskRowFor(), nullptr);
}

TEST(MaskRow, GivesThePinnedValues) {
  struct Case {
    int m;
    std::uint8_t back[3], fore[3], expected[3];
  };
  const Case cases[] = {
      {0, {0, 255, 10}, {255, 0, 250}, {255, 0, 250}},
      {1, {0, 255, 10}, {255, 0, 250}, {254, 1, 249}},
      {128, {0, 255, 10}, {255, 0, 250}, {127, 128, 130}},
      {254, {0, 255, 10}, {255, 0, 250}, {1, 254, 11}},
      {255, {0, 255, 10}, {255, 0, 250}, {0, 255, 10}},
      {0, {200, 255, 0}, {3, 0, 255}, {3, 0, 255}},
      {1, {200, 255, 0}, {3, 0, 255}, {4, 1, 254}},
      {128, {200, 255, 0}, {3, 0, 255}, {102, 128, 127}},
      {254, {200, 255, 0}, {3, 0, 255}, {199, 254, 1}},
      {255, {200, 255, 0}, {3, 0, 255}, {200, 255, 0}},
  };
  constexpr std::size_t kPixels = 40;  // a full block on every path, and a tail
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReferenceMix(c.back[i], c.fore[i], c.m), c.expected[i]);
    std::vector<std::uint8_t> back, fore, mask;
    for (std::size_t x = 0; x < kPixels; ++x) {
      back.insert(back.end(), c.back, c.back + 3);
      fore.insert(fore.end(), c.fore, c.fore + 3);
      // Green and red of the mask differ from blue and must not count.
      mask.insert(mask.end(), {static_cast<std::uint8_t>(c.m), static_cast<std::uint8_t>(~c.m),
                               static_cast<std::uint8_t>(c.m ^ 0x5A)});
    }
    for (const SimdPath path : kAllPaths) {
      const MaskRowFn row = MaskRowFor(path);
      if (row == nullptr) continue;
      SCOPED_TRACE(testing::Message() << PathName(path) << " m " << c.m);
      std::vector<std::uint8_t> out(kPixels * 3);
      row(back.data(), fore.data(), mask.data(), out.data(), kPixels);
      for (std::size_t x = 0; x < kPixels; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[x * 3 + i], c.expected[i]);
      }
    }
  }
}

// Row b holds every (fore, m) pair at some byte, with back = b plus the byte's position, so
// the 256 rows hold every (back, fore, m) triple; m changes every 86 pixels.
TEST(MaskRow, MatchesTheFormulaForEveryByteTriple) {
  constexpr std::size_t kForeRuns = 86;  // 258 bytes cover the 256 fore values
  constexpr std::size_t kPixels = 256 * kForeRuns;
  Rows rows{std::vector<std::uint8_t>(kPixels * 3), std::vector<std::uint8_t>(kPixels * 3),
            std::vector<std::uint8_t>(kPixels * 3)};
  for (std::size_t x = 0; x < kPixels; ++x) {
    const std::size_t m = x / kForeRuns;
    for (std::size_t i = 0; i < 3; ++i) {
      rows.fore[x * 3 + i] = static_cast<std::uint8_t>(x % kForeRuns * 3 + i);
      rows.mask[x * 3 + i] = static_cast<std::uint8_t>(m + i * 97);
    }
  }
  std::vector<std::uint8_t> out(kPixels * 3);
  for (int b = 0; b < 256; ++b) {
    for (std::size_t i = 0; i < rows.back.size(); ++i) {
      rows.back[i] = static_cast<std::uint8_t>(b + i);
    }
    const std::vector<std::uint8_t> expected =
        ReferenceRow(rows.back.data(), rows.fore.data(), rows.mask.data(), kPixels);
    for (const SimdPath path : kAllPaths) {
      const MaskRowFn row = MaskRowFor(path);
      if (row == nullptr) continue;
      row(rows.back.data(), rows.fore.data(), rows.mask.data(), out.data(), kPixels);
      if (out == expected) continue;
      std::size_t i = 0;
      while (out[i] == expected[i]) ++i;
      FAIL() << PathName(path) << ": back " << int{rows.back[i]} << " fore " << int{rows.fore[i]}
             << " m " << int{rows.mask[i - i % 3]} << " gave " << int{out[i]} << ", not "
             << int{expected[i]};
    }
  }
}

// Runs of m = 255 or 0 may be copied whole; one pixel off the run, at any place in it, must
// still be mixed.
TEST(MaskRow, MixesTheOnePixelThatBreaksAUniformRun) {
  constexpr std::size_t kPixels = 64;  // whole blocks on every path
  struct Run {
    int m, odd;
  };
  const Run runs[] = {{255, 254}, {255, 0}, {0, 1}, {0, 255}};
  std::mt19937 random(2);
  for (const SimdPath path : kAllPaths) {
    const MaskRowFn row = MaskRowFor(path);
    if (row == nullptr) continue;
    for (const Run& run : runs) {
      for (std::size_t odd = 0; odd < kPixels; ++odd) {
        SCOPED_TRACE(testing::Message()
                     << PathName(path) << " run of " << run.m << ", " << run.odd << " at " << odd);
        Rows rows = RandomRows(kPixels, random);
        for (std::size_t x = 0; x < kPixels; ++x) {
          rows.mask[x * 3] = static_cast<std::uint8_t>(x == odd ? run.odd : run.m);
        }
        std::vector<std::uint8_t> out(kPixels * 3);
        row(rows.back.data(), rows.fore.data(), rows.mask.data(), out.data(), kPixels);
        EXPECT_EQ(out, ReferenceRow(rows.back.data(), rows.fore.data(), rows.mask.data(), kPixels));
      }
    }
  }
}

// Rows of any width, starting at any pixel of a longer row; the bytes of out before the
// start and the guard bytes after the end stay as they were.
TEST(MaskRow, WritesExactlyTheRowAtAnyWidthAndStart) {
  constexpr std::size_t kGuard = 64;
  constexpr std::uint8_t kUntouched = 0xA5;
  std::vector<std::size_t> widths;
  for (std::size_t width = 1; width <= 40; ++width) widths.push_back(width);
  widths.insert(widths.end(), {63, 64, 65, 95, 96, 97, 639, 640});
  std::mt19937 random(102);
  for (const SimdPath path : kAllPaths) {
    const MaskRowFn row = MaskRowFor(path);
    if (row == nullptr) continue;
    for (const std::size_t width : widths) {
      for (std::size_t start = 0; start < 4; ++start) {
        SCOPED_TRACE(testing::Message()
                     << PathName(path) << " width " << width << " start " << start);
        const Rows rows = RandomRows(start + width, random);
        std::vector<std::uint8_t> out((start + width) * 3 + kGuard, kUntouched);
        const std::size_t from = start * 3;
        row(rows.back.data() + from, rows.fore.data() + from, rows.mask.data() + from,
            out.data() + from, width);
        std::vector<std::uint8_t> expected(out.size(), kUntouched);
        const std::vector<std::uint8_t> mixed = ReferenceRow(
            rows.back.data() + from, rows.fore.data() + from, rows.mask.data() + from, width);
        std::copy(mixed.begin(), mixed.end(), expected.begin() + from);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

TEST(MaskRow, MayWriteOverBackOrFore) {
  std::mt19937 random(255);
  for (const SimdPath path : kAllPaths) {
    const MaskRowFn row = MaskRowFor(path);
    if (row == nullptr) continue;
    for (const std::size_t width : {1, 2, 15, 16, 17, 31, 32, 33, 40, 640, 641}) {
      SCOPED_TRACE(testing::Message() << PathName(path) << " width " << width);
      Rows rows = RandomRows(width, random);
      const std::vector<std::uint8_t> expected =
          ReferenceRow(rows.back.data(), rows.fore.data(), rows.mask.data(), width);
      const std::vector<std::uint8_t> fore = rows.fore;
      row(rows.back.data(), rows.fore.data(), rows.mask.data(), rows.fore.data(), width);
      EXPECT_EQ(rows.fore, expected) << "over fore";
      row(rows.back.data(), fore.data(), rows.mask.data(), rows.back.data(), width);
      EXPECT_EQ(rows.back, expected) << "over back";
    }
  }
}

}  // namespace
}  // namespace murek
