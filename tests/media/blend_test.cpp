// The blend, dissolve and flip-book engines, checked against plain per-pixel models.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "media/blend.h"
#include "media/simd_path.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

// The blend of one byte, written out level by level.
int ReferenceBlend(int level, int d, int s) {
  // Level n weights s by n/16 and d by (16-n)/16, built from shifted terms that each truncate on
  // their own, so the result isn't symmetric. For example, at level 8 d=255, s=0 gives 255-127+0 =
  // 128, but d=0, s=255 gives 0+127 = 127. At level 7, d keeps 1 - 1/2 + 1/16 = 9/16 and s gets
  // 1/2 - 1/16 = 7/16. Levels 9 to 16 mirror levels 7 to 0 with s and d swapped.
  switch (level) {
    case 0:
      return d;
    case 1:
      return d - (d >> 4) + (s >> 4);
    case 2:
      return d - (d >> 3) + (s >> 3);
    case 3:
      return d - (d >> 3) - (d >> 4) + (s >> 3) + (s >> 4);
    case 4:
      return d - (d >> 2) + (s >> 2);
    case 5:
      return d - (d >> 2) - (d >> 4) + (s >> 2) + (s >> 4);
    case 6:
      return d - (d >> 2) - (d >> 3) + (s >> 2) + (s >> 3);
    case 7:
      return d - (d >> 1) + (s >> 1) - (s >> 4) + (d >> 4);
    case 8:
      return d - (d >> 1) + (s >> 1);
    case 9:
      return s - (s >> 1) + (d >> 1) - (d >> 4) + (s >> 4);
    case 10:
      return s - (s >> 2) - (s >> 3) + (d >> 2) + (d >> 3);
    case 11:
      return s - (s >> 2) - (s >> 4) + (d >> 2) + (d >> 4);
    case 12:
      return s - (s >> 2) + (d >> 2);
    case 13:
      return s - (s >> 3) - (s >> 4) + (d >> 3) + (d >> 4);
    case 14:
      return s - (s >> 3) + (d >> 3);
    case 15:
      return s - (s >> 4) + (d >> 4);
    case 16:
      return s;
  }
  // The -1 returned here never equals a byte, so a comparison made with it also fails.
  ADD_FAILURE() << "no blend at level " << level;
  return -1;
}

TEST(BlendRowFor, GivesAKernelForExactlyTheAvailablePaths) {
  for (const SimdPath path : kAllPaths) {
    SCOPED_TRACE(PathName(path));
    for (int level = 0; level <= 16; ++level) {
      // A kernel must exist at every level from 0 to 16 exactly when the processor has the path.
      EXPECT_EQ(BlendRowFor(level, path) != nullptr, PathAvailable(path)) << "level " << level;
    }
  }
  // Called without a path, level 8 must still give a kernel on whatever processor runs the test.
  EXPECT_NE(BlendRowFor(8), nullptr);
}

// Each path's kernels on their own, on the paths this processor has.
class BlendKernelTest : public testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    // Paths the processor lacks are skipped rather than failed, so the one instance per path can
    // run on any machine.
    if (!PathAvailable(GetParam())) GTEST_SKIP() << "no " << PathName(GetParam()) << " here";
  }

  BlendRowFn Kernel(int level) const { return BlendRowFor(level, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EveryPath, BlendKernelTest, testing::ValuesIn(kAllPaths),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                           return std::string(PathName(info.param));
                         });

TEST_P(BlendKernelTest, GivesThePinnedValues) {
  struct Case {
    int level, d, s, expected;
  };
  // Traced through the reference: level 1 with d=255, s=0 gives 255-15 = 240; level 9 with d=0,
  // s=255 gives 255-127+15 = 143; level 13 with d=255, s=0 gives 31+15 = 46; level 3 with d=255,
  // s=0 gives 255-31-15 = 209. The pair at level 8 shows that d=1, s=0 keeps 1 while d=0, s=1
  // gives 0.
  const Case cases[] = {{8, 255, 0, 128}, {8, 0, 255, 127},  {8, 1, 0, 1},     {8, 0, 1, 0},
                        {1, 255, 0, 240}, {15, 0, 255, 240}, {7, 0, 255, 112}, {9, 0, 255, 143},
                        {13, 255, 0, 46}, {3, 255, 0, 209},  {0, 17, 200, 17}, {16, 17, 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " d " << c.d << " s " << c.s);
    // The reference is checked against the pinned numbers too, so a wrong reference can't hide a
    // wrong kernel in the exhaustive test below.
    EXPECT_EQ(ReferenceBlend(c.level, c.d, c.s), c.expected);
    const std::uint8_t d = static_cast<std::uint8_t>(c.d);
    const std::uint8_t s = static_cast<std::uint8_t>(c.s);
    std::uint8_t out = 0;
    // A single byte leaves nothing for a vector loop, so only the kernel's tail handling runs
    // here.
    Kernel(c.level)(&d, &s, &out, 1);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_P(BlendKernelTest, MatchesTheReferenceForEveryBytePairAtEveryLevel) {
  std::vector<std::uint8_t> base(65536), overlay(65536);
  for (int i = 0; i < 65536; ++i) {
    base[i] = static_cast<std::uint8_t>(i);
    // The base takes the low byte of i and the overlay the high byte, so the 65536 positions hold
    // every (d, s) pair exactly once.
    overlay[i] = static_cast<std::uint8_t>(i >> 8);
  }
  for (int level = 0; level <= 16; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    std::vector<std::uint8_t> out(65536);
    Kernel(level)(base.data(), overlay.data(), out.data(), out.size());
    int wrong = 0;
    // Reporting stops after five mismatches per level, which keeps a broken kernel from flooding
    // the log.
    for (int i = 0; i < 65536 && wrong < 5; ++i) {
      const int expected = ReferenceBlend(level, base[i], overlay[i]);
      if (out[i] != expected) {
        ++wrong;
        ADD_FAILURE() << "d " << int{base[i]} << " s " << int{overlay[i]} << ": " << int{out[i]}
                      << ", not " << expected;
      }
    }
    // In place over either input, as the engines blend over their target.
    std::vector<std::uint8_t> inBase = base, inOverlay = overlay;
    // Here the output aliases the base, and on the next call it aliases the overlay; both must
    // match the result computed into a separate buffer.
    Kernel(level)(inBase.data(), overlay.data(), inBase.data(), inBase.size());
    Kernel(level)(base.data(), inOverlay.data(), inOverlay.data(), inOverlay.size());
    EXPECT_EQ(inBase, out);
    EXPECT_EQ(inOverlay, out);
  }
}

TEST_P(BlendKernelTest, WritesSegmentsOfAnyLengthUpToTheirLastByte) {
  constexpr std::uint8_t kGuard = 0xA5;
  // Up to two of the widest vectors less a byte, so that every tail of every path is run.
  constexpr int kLongest = 63;
  std::vector<std::uint8_t> base(kLongest + 3), overlay(kLongest + 3);
  for (int i = 0; i < kLongest + 3; ++i) {
    base[i] = static_cast<std::uint8_t>(255 - i * 7);
    overlay[i] = static_cast<std::uint8_t>(i * 13);
  }
  for (int level = 0; level <= 16; ++level) {
    for (int length = 1; length <= kLongest; ++length) {
      // Offsets of 0, 1 and 2 bytes start all three pointers at different alignments for each
      // length.
      for (int shift = 0; shift < 3; ++shift) {
        SCOPED_TRACE(testing::Message()
                     << "level " << level << " length " << length << " at offset " << shift);
        // The buffer is one byte longer than shift + length, so its last byte is a guard just past
        // the segment and the first shift bytes are guards before it.
        std::vector<std::uint8_t> out(shift + length + 1, kGuard);
        Kernel(level)(base.data() + shift, overlay.data() + shift, out.data() + shift, length);
        for (int i = 0; i < shift; ++i) EXPECT_EQ(out[i], kGuard) << "before, byte " << i;
        for (int i = shift; i < shift + length; ++i) {
          // The inputs were offset by the same shift, so output byte i is compared with the blend
          // of base[i] and overlay[i].
          EXPECT_EQ(out[i], ReferenceBlend(level, base[i], overlay[i])) << "byte " << i;
        }
        EXPECT_EQ(out.back(), kGuard) << "the byte after the segment";
      }
    }
  }
}

TEST_P(BlendKernelTest, HasNoKernelOutsideLevels0To16) {
  // The extremes of int, as well as the neighbours of the range, must give no kernel.
  for (const int level : {-1, 17, INT_MIN, INT_MAX}) EXPECT_EQ(Kernel(level), nullptr) << level;
}

// Pictures and models.

using test::At;
using test::CopyPixel;
using test::Noise;
using test::SamePicture;
using test::Set;

// The level range for which the kernels exist and the models below blend.
bool ValidLevel(int level) { return level >= 0 && level <= 16; }

class ScreenTest : public testing::Test {
 protected:
  // A Picture24 built with a size starts black, as the dissolve test relies on; screen_ and work_
  // start that way.
  Picture24 screen_{640, 480};
  Picture24 work_{640, 480};
  // Two noise pictures from different seeds: earlier_ stands for what the screen held before a
  // call and page_ for the base.
  const Picture24 earlier_ = Noise(640, 480, 1);
  const Picture24 page_ = Noise(640, 480, 2);
};

using Base = BlendBase;
using Overlay = BlendOverlay;

// The screen after a whole-screen blend, from the rule pixel by pixel.
Picture24 ExpectBlendToScreen(const Picture24& earlier, const Picture24& base, int X, int Y,
                              const Picture24& overlay, int level) {
  // The overlay's footprint is clipped to 640x480 in long long, so X plus the width can't overflow
  // in the cases at INT_MIN and INT_MAX.
  const long long left = std::max(X, 0),
                  right = std::min<long long>(0LL + X + overlay.Width(), 640);
  const long long top = std::max(Y, 0),
                  bottom = std::min<long long>(0LL + Y + overlay.Height(), 480);
  // When the overlay misses the screen, nothing changes, not even the rows outside it.
  if (left >= right || top >= bottom) return earlier;
  Picture24 expected = earlier;
  for (int y = 0; y < 480; ++y) {
    // Rows outside the overlay's band are refreshed from the base. Band rows take the base outside
    // the overlay's columns and the blend inside them; for example, with rows 100-199 at level 5,
    // rows 0-99 and 200-479 become the base.
    const bool band = y >= top && y < bottom;
    // With a level outside 0-16, band rows keep what the screen held, while the other rows are
    // still refreshed.
    if (band && !ValidLevel(level)) continue;
    for (int x = 0; x < 640; ++x) {
      for (int c = 0; c < 3; ++c) {
        const bool blended = band && x >= left && x < right;
        Set(expected, x, y, c,
            blended ? ReferenceBlend(level, At(base, x, y, c), At(overlay, x - X, y - Y, c))
                    : At(base, x, y, c));
      }
    }
  }
  return expected;
}

class BlendToScreenTest : public ScreenTest {};

TEST_F(BlendToScreenTest, RefreshesTheRowsOutsideTheBandAndBlendsTheOverlayInside) {
  struct Case {
    const char* name;
    int x, y, width, height, level;
  };
  const Case cases[] = {
      {"rows 100-199", 0, 100, 640, 100, 5},
      {"level 17 only refreshes", 0, 100, 640, 100, 17},
      {"level -1 only refreshes", 0, 100, 640, 100, -1},
      {"level 0 is the base", 0, 0, 640, 480, 0},
      {"level 16 is the overlay", 0, 0, 640, 480, 16},
      {"inner rectangle", 13, 7, 5, 9, 7},
      {"off the left", -30, 50, 100, 40, 9},
      {"off the right", 600, 50, 100, 40, 3},
      {"off the top", 20, -20, 100, 40, 12},
      {"off the bottom", 20, 450, 100, 40, 1},
      {"over every edge", -1, -1, 642, 482, 15},
      {"wholly off the base", 640, 0, 10, 10, 8},
      {"far off", INT_MIN, INT_MAX, 10, 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture24 overlay = Noise(c.width, c.height, 3);
    screen_ = earlier_;
    BlendWhole(screen_, Base(page_), c.x, c.y, Overlay(overlay), c.level);
    EXPECT_TRUE(
        SamePicture(screen_, ExpectBlendToScreen(earlier_, page_, c.x, c.y, overlay, c.level)));
  }
}

TEST_F(BlendToScreenTest, DrawsNothingWithAnEmptyPicture) {
  const Picture24 empty;
  screen_ = earlier_;
  // An empty overlay, or an empty base, leaves the screen as it was, with no refresh either.
  BlendWhole(screen_, Base(page_), 0, 0, Overlay(empty), 8);
  BlendWhole(screen_, Base(empty), 0, 0, Overlay(page_), 8);
  EXPECT_TRUE(SamePicture(screen_, earlier_));
}

// The screen or picture after a rectangle blend whose source lies inside the overlay.
Picture24 ExpectBlendRect(Picture24 dest, const Picture24& base, int X, int Y, Rect src,
                          const Picture24& overlay, int level) {
  // The right and bottom edges are also clipped to the destination, which can be smaller than the
  // screen when blending into a picture.
  const int left = std::max(X, 0), right = std::min({X + src.Right - src.Left, 640, dest.Width()});
  const int top = std::max(Y, 0), bottom = std::min({Y + src.Bottom - src.Top, 480, dest.Height()});
  // A level outside 0-16 or an empty clipped rectangle leaves the destination untouched, with no
  // refresh.
  if (left >= right || top >= bottom || !ValidLevel(level)) return dest;
  for (int y = top; y < bottom; ++y) {
    // The refresh runs from column 0 across the whole overlay's width (not the source rectangle's
    // width), capped by the destination's width. In the narrow overlay case, at x=50 and 100 wide,
    // columns 0-99 take the base, while columns 100-149 blend over the earlier screen.
    for (int x = 0; x < std::min(overlay.Width(), dest.Width()); ++x)
      CopyPixel(dest, x, y, base, x, y);
    for (int x = left; x < right; ++x) {
      for (int c = 0; c < 3; ++c) {
        Set(dest, x, y, c,
            ReferenceBlend(level, At(dest, x, y, c),
                           At(overlay, x - X + src.Left, y - Y + src.Top, c)));
      }
    }
  }
  return dest;
}

// Each case's overlay is exactly as big as it needs to be, so its source rectangle lies inside it.
struct RectCase {
  const char* name;
  int x, y;
  Rect src;
  int overlayWidth, overlayHeight, level;
};

const RectCase kRectCases[] = {
    {"chosen line", 0, 200, {0, 0, 640, 20}, 640, 20, 6},
    {"narrow overlay: columns past its width blend over the screen",
     50,
     30,
     {0, 0, 100, 20},
     100,
     20,
     10},
    {"offset source", 30, 40, {10, 5, 30, 15}, 60, 20, 4},
    {"off the left", -10, 100, {0, 0, 40, 10}, 40, 10, 2},
    {"off the right", 620, 100, {0, 0, 40, 10}, 40, 10, 14},
    {"off the top", 5, -5, {0, 0, 40, 10}, 40, 10, 11},
    {"off the bottom", 5, 475, {0, 0, 40, 10}, 40, 10, 13},
    {"level 16", 0, 0, {0, 0, 640, 480}, 640, 480, 16},
    {"level 0", 0, 0, {0, 0, 640, 480}, 640, 480, 0},
    {"level 17 draws nothing", 0, 200, {0, 0, 640, 20}, 640, 20, 17},
    {"level -1 draws nothing", 0, 200, {0, 0, 640, 20}, 640, 20, -1},
    {"zero width", 10, 10, {5, 0, 5, 20}, 40, 20, 8},
    {"negative height", 10, 10, {0, 20, 40, 0}, 40, 20, 8},
};

class BlendRectToScreenTest : public ScreenTest {};

TEST_F(BlendRectToScreenTest, RefreshesBandRowsOverTheOverlayWidthThenBlends) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(c.name);
    const Picture24 overlay = Noise(c.overlayWidth, c.overlayHeight, 3);
    screen_ = earlier_;
    BlendRect(screen_, Base(page_), c.x, c.y, c.src, Overlay(overlay), c.level);
    EXPECT_TRUE(
        SamePicture(screen_, ExpectBlendRect(earlier_, page_, c.x, c.y, c.src, overlay, c.level)));
  }
}

TEST_F(BlendRectToScreenTest, ASourcePartlyOffTheOverlayBlendsOnlyItsPartInside) {
  const Picture24 overlay = Noise(40, 30, 3);
  screen_ = earlier_;
  // The source starts 5 columns and 3 rows before the overlay, so it is clipped to (0, 0) and the
  // target moves by as much, to (105, 53). Its right edge of 60 is cut to the overlay's width of
  // 40.
  BlendRect(screen_, Base(page_), 100, 50, Rect{-5, -3, 60, 20}, Overlay(overlay), 5);
  EXPECT_TRUE(SamePicture(
      screen_, ExpectBlendRect(earlier_, page_, 105, 53, Rect{0, 0, 40, 20}, overlay, 5)));
}

class BlendIntoTest : public ScreenTest {};

TEST_F(BlendIntoTest, BlendsIntoTheBaseItself) {
  Picture24 box = page_;
  const Picture24 overlay = Noise(640, 20, 3);
  // The same picture serves as both destination and base, so the model uses page_ for both.
  BlendRectInto(box, Base(box), 0, 200, Rect{0, 0, 640, 20}, Overlay(overlay), 9);
  EXPECT_TRUE(
      SamePicture(box, ExpectBlendRect(page_, page_, 0, 200, Rect{0, 0, 640, 20}, overlay, 9)));
}

// The 10x10 destination takes the base's 300x200 size even at level 17, where nothing is blended.
// At (250, 180), the 100x30 overlay is clipped to columns 250-299 and rows 180-199, and those rows
// are refreshed over columns 0-99.
TEST_F(BlendIntoTest, DestTakesTheBaseSizeAtAnyLevel) {
  const Picture24 base = Noise(300, 200, 4);
  const Picture24 overlay = Noise(100, 30, 3);
  const Picture24 small = Noise(10, 10, 5);
  // What Dest holds once resized: its old pixels where both sizes reach, black elsewhere.
  Picture24 resized(300, 200);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) CopyPixel(resized, x, y, small, x, y);
  }
  for (const int level : {3, 17}) {
    SCOPED_TRACE(level);
    Picture24 dest = small;
    BlendRectInto(dest, Base(base), 250, 180, Rect{0, 0, 100, 30}, Overlay(overlay), level);
    EXPECT_TRUE(SamePicture(
        dest, ExpectBlendRect(resized, base, 250, 180, Rect{0, 0, 100, 30}, overlay, level)));
  }
}

TEST_F(BlendIntoTest, FollowsTheRectangleRules) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(c.name);
    const Picture24 overlay = Noise(c.overlayWidth, c.overlayHeight, 3);
    Picture24 dest = earlier_;
    BlendRectInto(dest, Base(page_), c.x, c.y, c.src, Overlay(overlay), c.level);
    EXPECT_TRUE(
        SamePicture(dest, ExpectBlendRect(earlier_, page_, c.x, c.y, c.src, overlay, c.level)));
  }
}

// A region blend: base and overlay at the same place, inside every picture and 640x480.
Picture24 ExpectBlendRegion(Picture24 dest, const Picture24& base, const Picture24& overlay, int X,
                            int Y, int W, int H, int level) {
  // Unlike the other engines, a region blend refreshes nothing: with a bad level, or outside the
  // region, the destination keeps its pixels.
  if (!ValidLevel(level)) return dest;
  // The right edge is the smallest of X + W, 640 and each picture's width; this is long long so
  // that INT_MAX sizes don't overflow.
  const long long right =
      std::min<long long>({0LL + X + W, 640, dest.Width(), base.Width(), overlay.Width()});
  const long long bottom =
      std::min<long long>({0LL + Y + H, 480, dest.Height(), base.Height(), overlay.Height()});
  // Negative X and Y are clipped to 0, and a W or H of 0 or below puts the far edge at or before
  // the start, so nothing is blended.
  for (long long y = std::max(Y, 0); y < bottom; ++y) {
    for (long long x = std::max(X, 0); x < right; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        Set(dest, px, py, c, ReferenceBlend(level, At(base, px, py, c), At(overlay, px, py, c)));
      }
    }
  }
  return dest;
}

struct RegionCase {
  const char* name;
  int x, y, w, h, level;
};

const RegionCase kRegionCases[] = {
    {"five pixels, fifteen bytes", 101, 50, 5, 3, 7},
    {"whole screen at level 16", 0, 0, 640, 480, 16},
    {"whole screen at level 3", 0, 0, 640, 480, 3},
    {"blind strip", 0, 120, 640, 4, 12},
    {"W of 0", 10, 10, 0, 10, 8},
    {"W below 0", 10, 10, -5, 10, 8},
    {"H of 0", 10, 10, 10, 0, 8},
    {"H below 0", 10, 10, 10, -1, 8},
    {"off the top left", -10, -10, 50, 50, 5},
    {"off the bottom right", 620, 470, 50, 50, 11},
    {"sizes that would overflow", 100, 100, INT_MAX, INT_MAX, 9},
    {"level 17", 0, 0, 640, 480, 17},
    {"level -1", 0, 0, 640, 480, -1},
};

class BlendRegionTest : public ScreenTest {};

TEST_F(BlendRegionTest, ToScreenBlendsOnlyTheClippedRegion) {
  const Picture24 overlay = Noise(640, 480, 3);
  for (const RegionCase& c : kRegionCases) {
    SCOPED_TRACE(c.name);
    screen_ = earlier_;
    // BlendRegion takes the overlay before the base, unlike BlendWhole and BlendRect.
    BlendRegion(screen_, Overlay(overlay), Base(page_), c.x, c.y, c.w, c.h, c.level);
    EXPECT_TRUE(SamePicture(
        screen_, ExpectBlendRegion(earlier_, page_, overlay, c.x, c.y, c.w, c.h, c.level)));
  }
}

// The cross-fade may run on either engine: over the whole screen they agree.
TEST_F(BlendRegionTest, OverTheWholeScreenItGivesTheWholeScreenBlend) {
  const Picture24 overlay = Noise(640, 480, 3);
  for (int level = 0; level <= 16; ++level) {
    SCOPED_TRACE(level);
    // Both calls cover all 640x480 pixels, so BlendWhole has no rows outside its band to refresh,
    // BlendRegion blends every pixel, and the screen's earlier contents don't matter.
    BlendRegion(screen_, Overlay(overlay), Base(page_), 0, 0, 640, 480, level);
    const Picture24 region = screen_;
    screen_ = earlier_;
    BlendWhole(screen_, Base(page_), 0, 0, Overlay(overlay), level);
    EXPECT_TRUE(SamePicture(screen_, region));
  }
}

TEST_F(BlendRegionTest, IntoBlendsOnlyTheClippedRegionOfDest) {
  const Picture24 overlay = Noise(640, 480, 3);
  const Picture24 work = Noise(640, 480, 6);
  for (const RegionCase& c : kRegionCases) {
    SCOPED_TRACE(c.name);
    Picture24 dest = work;
    BlendRegion(dest, Overlay(overlay), Base(page_), c.x, c.y, c.w, c.h, c.level);
    EXPECT_TRUE(
        SamePicture(dest, ExpectBlendRegion(work, page_, overlay, c.x, c.y, c.w, c.h, c.level)));
  }
}

TEST_F(BlendRegionTest, PicturesSmallerThanTheRegionClipIt) {
  const Picture24 small = Noise(100, 60, 3);
  screen_ = earlier_;
  // A 100x60 overlay limits the blend to its 100x60 corner; the second call checks the same for a
  // small base.
  BlendRegion(screen_, Overlay(small), Base(page_), 0, 0, 640, 480, 8);
  EXPECT_TRUE(SamePicture(screen_, ExpectBlendRegion(earlier_, page_, small, 0, 0, 640, 480, 8)));
  screen_ = earlier_;
  BlendRegion(screen_, Overlay(page_), Base(small), 0, 0, 640, 480, 8);
  EXPECT_TRUE(SamePicture(screen_, ExpectBlendRegion(earlier_, small, page_, 0, 0, 640, 480, 8)));
  Picture24 dest = Noise(50, 70, 7);
  const Picture24 before = dest;
  // A 50x70 destination clips the region to its own size.
  BlendRegion(dest, Overlay(page_), Base(page_), 0, 0, 640, 480, 4);
  EXPECT_TRUE(SamePicture(dest, ExpectBlendRegion(before, page_, page_, 0, 0, 640, 480, 4)));
  Picture24 empty;
  BlendRegion(empty, Overlay(page_), Base(page_), 0, 0, 640, 480, 4);
  // An empty destination stays empty rather than taking a size.
  EXPECT_TRUE(empty.Empty());
}

// Dissolve.

// (row, column) in its 4x4 block of the pixel each phase copies.
constexpr std::pair<int, int> kPhasePosition[17] = {
    {-1, -1}, {0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 3}, {3, 1}, {1, 1}, {3, 3},
    {0, 1},   {2, 3}, {0, 3}, {2, 1}, {1, 0}, {3, 2}, {1, 2}, {3, 0}};

// Pixels are taken from (row, column) = (y - top) % 4 and (x - left) % 4 within each block. The 16
// phases list each of the 16 positions once, so together they cover every pixel. Entry 0 can never
// match, since a remainder is never -1.
class DissolveTest : public ScreenTest {
 protected:
  // A source whose every pixel differs from black.
  DissolveTest() {
    for (int y = 0; y < source_.Height(); ++y) {
      // Setting the low bit of each pixel's first byte lets the tests tell a copied pixel from
      // untouched black by byte 0 alone.
      for (int x = 0; x < source_.Width(); ++x) source_.Row(y)[x * 3] |= 1;
    }
  }

  Picture24 source_ = Noise(100, 90, 8);
};

TEST_F(DissolveTest, PhasesOutside1To16ChangeNothing) {
  for (const int phase : {0, 17, -1, INT_MIN}) {
    screen_ = earlier_;
    Dissolve(screen_, 0, 0, Rect{0, 0, 100, 90}, source_, phase);
    EXPECT_TRUE(SamePicture(screen_, earlier_)) << phase;
  }
}

TEST_F(DissolveTest, EachPhaseCopiesItsPositionOfBlocksAnchoredAtTheClippedCorner) {
  struct Case {
    const char* name;
    int x, y;
    Rect src;
    // The clipped rectangle and where its corner is read from.
    int left, top, right, bottom, srcLeft, srcTop;
  };
  // Traced for the case off the top left: x=-1 and y=-2 clip to (0, 0), and the source corner
  // moves from (3, 4) to (4, 6). The right edge is -1+50 = 49 and the bottom -2+30 = 28. A source
  // reaching past the 100x90 picture is cut to it, so (90, 80)-(120, 100) leaves 10x10.
  const Case cases[] = {
      {"inside", 10, 20, {3, 4, 53, 34}, 10, 20, 60, 50, 3, 4},
      {"off the top left", -1, -2, {3, 4, 53, 34}, 0, 0, 49, 28, 4, 6},
      {"cut by the bottom right", 615, 470, {0, 0, 50, 30}, 615, 470, 640, 480, 0, 0},
      {"source off its left", 10, 10, {-2, 0, 21, 19}, 12, 10, 33, 29, 0, 0},
      {"source past its end", 0, 0, {90, 80, 120, 100}, 0, 0, 10, 10, 90, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts in byte 0 how many phases wrote each pixel; after all 16 phases, each pixel of the
    // rectangle must show 1.
    Picture24 copies(640, 480);
    for (int phase = 1; phase <= 16; ++phase) {
      SCOPED_TRACE(phase);
      // A fresh black screen for each phase, so only this phase's pixels are nonzero.
      screen_ = Picture24(640, 480);
      Dissolve(screen_, c.x, c.y, c.src, source_, phase);
      int wrong = 0;
      for (int y = 0; y < 480 && wrong < 5; ++y) {
        for (int x = 0; x < 640 && wrong < 5; ++x) {
          const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
          // Blocks are anchored at the clipped rectangle's top-left corner, not at the screen
          // origin or at (x, y) as passed.
          const bool copied = inside && (y - c.top) % 4 == kPhasePosition[phase].first &&
                              (x - c.left) % 4 == kPhasePosition[phase].second;
          if ((At(screen_, x, y, 0) != 0) != copied) {
            ++wrong;
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (copied ? "not " : "")
                          << "copied";
            continue;
          }
          if (!copied) continue;
          const int fromX = x - c.left + c.srcLeft, fromY = y - c.top + c.srcTop;
          for (int b = 0; b < 3; ++b) {
            if (At(screen_, x, y, b) != At(source_, fromX, fromY, b)) {
              ++wrong;
              ADD_FAILURE() << "pixel (" << x << ", " << y << ") not from (" << fromX << ", "
                            << fromY << ")";
            }
          }
          Set(copies, x, y, 0, At(copies, x, y, 0) + 1);
        }
      }
    }
    // Exactly one copy per pixel means the phases neither overlap nor leave gaps.
    for (int y = c.top; y < c.bottom; ++y) {
      for (int x = c.left; x < c.right; ++x) {
        ASSERT_EQ(At(copies, x, y, 0), 1) << "copies of pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(DissolveTest, PhasesInOrderBuildTheSourceUp) {
  screen_ = earlier_;
  for (int phase = 1; phase <= 16; ++phase) {
    // The source's right edge of 102 is cut to 100, and x=-1 moves the source corner to column 3,
    // so 97 columns and 90 rows, from row 5 down, are built up.
    Dissolve(screen_, -1, 5, Rect{2, 0, 102, 90}, source_, phase);
    if (phase == 1) {
      // Phase 1 copies position (0, 0) of each block, so the screen's first copied pixel is (0,
      // 5), read from source column 3.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(At(screen_, 0, 5, c), At(source_, 3, 0, c));
    }
  }
  Picture24 expected = earlier_;
  for (int y = 5; y < 95; ++y) {
    for (int x = 0; x < 97; ++x) CopyPixel(expected, x, y, source_, x + 3, y - 5);
  }
  EXPECT_TRUE(SamePicture(screen_, expected));
}

// Flip-book.

Picture24 ExpectFlipCell(const Picture24& sheet, int cell) {
  Picture24 expected(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The sheet is a 5x5 grid of 128x96 cells, and each cell pixel becomes a 5x5 square on the
      // 640x480 screen. For example, cell 7 lies in column 2 and row 1, starting at (256, 96).
      CopyPixel(expected, x, y, sheet, cell % 5 * 128 + x / 5, cell / 5 * 96 + y / 5);
    }
  }
  return expected;
}

TEST(EnlargeRowsFor, GivesAKernelForExactlyTheAvailablePaths) {
  for (const SimdPath path : kAllPaths) {
    EXPECT_EQ(EnlargeRowsFor(path) != nullptr, PathAvailable(path)) << PathName(path);
  }
  EXPECT_NE(EnlargeRowsFor(), nullptr);
}

class EnlargeKernelTest : public testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    if (!PathAvailable(GetParam())) GTEST_SKIP() << "no " << PathName(GetParam()) << " here";
  }
};

INSTANTIATE_TEST_SUITE_P(EveryPath, EnlargeKernelTest, testing::ValuesIn(kAllPaths),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                           return std::string(PathName(info.param));
                         });

// Every length up to a whole row into one to five rows, so that each path runs every tail
// after every number of its blocks. The source holds just the pixels the rows need, and the
// row list just the rows: a read past them is a fault the sanitizers report.
TEST_P(EnlargeKernelTest, WritesThePlainEnlargementToEachRowUpToItsEnd) {
  constexpr std::uint8_t kGuard = 0xA5;
  constexpr std::size_t kAfter = 32;
  const EnlargeRowsFn enlarge = EnlargeRowsFor(GetParam());
  for (int rowCount = 1; rowCount <= 5; ++rowCount) {
    for (std::size_t pixels = 1; pixels <= 640; ++pixels) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels, " << rowCount << " rows");
      // The source holds ceil(pixels / 5) pixels: 7 output pixels need 2, that is 6 bytes.
      std::vector<std::uint8_t> from((pixels + 4) / 5 * 3);
      for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 7 + 1);
      std::vector<std::uint8_t> expected(pixels * 3 + kAfter, kGuard);
      for (std::size_t x = 0; x < pixels; ++x) {
        for (std::size_t c = 0; c < 3; ++c) expected[x * 3 + c] = from[x / 5 * 3 + c];
      }
      // Each row carries 32 guard bytes past its last pixel, and the whole row is compared, so a
      // write past the end shows.
      std::vector<std::vector<std::uint8_t>> rows(
          rowCount, std::vector<std::uint8_t>(expected.size(), kGuard));
      std::vector<std::uint8_t*> rowList;
      for (auto& row : rows) rowList.push_back(row.data());
      enlarge(from.data(), rowList.data(), rowCount, pixels);
      for (int row = 0; row < rowCount; ++row) ASSERT_EQ(rows[row], expected) << "row " << row;
    }
  }
}

class FlipTest : public ScreenTest {};

TEST_F(FlipTest, EnlargesTheCellFiveTimesOnTheScreenAndOverTheSheet) {
  for (const int cell : {0, 7, 24}) {
    SCOPED_TRACE(cell);
    screen_ = earlier_;
    ShowFlipCell(screen_, page_, cell);
    EXPECT_TRUE(SamePicture(screen_, ExpectFlipCell(page_, cell)));
    Picture24 sheet = page_;
    // The enlarged cell replaces the 640x480 sheet itself, which must then equal what ShowFlipCell
    // put on the screen.
    FlipCellOver(sheet, cell, work_);
    EXPECT_TRUE(SamePicture(sheet, screen_));
  }
  // After the loop the last cell shown is 24, in grid column 4 and row 4.
  EXPECT_EQ(At(screen_, 0, 0, 0), At(page_, 512, 384, 0)) << "cell 24 starts at (512, 384)";
}

TEST_F(FlipTest, CellsOutside0To24DrawNothing) {
  for (const int cell : {-1, 25, INT_MIN}) {
    screen_ = earlier_;
    Picture24 sheet = page_;
    ShowFlipCell(screen_, page_, cell);
    FlipCellOver(sheet, cell, work_);
    EXPECT_TRUE(SamePicture(screen_, earlier_)) << cell;
    EXPECT_TRUE(SamePicture(sheet, page_)) << cell;
  }
}

TEST_F(FlipTest, ATargetSmallerThanTheScreenTakesWhatFitsInIt) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{333, 202}, Case{79, 4}, Case{1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Picture24 target = Noise(c.width, c.height, 5);
    Picture24 expected(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      // A smaller target keeps only the top-left part of the enlarged cell, and every one of its
      // pixels is overwritten.
      for (int x = 0; x < c.width; ++x) CopyPixel(expected, x, y, page_, 256 + x / 5, 96 + y / 5);
    }
    ShowFlipCell(target, page_, 7);
    EXPECT_TRUE(SamePicture(target, expected));
  }
}

TEST_F(FlipTest, ASmallSheetEnlargesOnlyThePartOfTheCellItHolds) {
  const Picture24 sheet = Noise(200, 100, 9);
  screen_ = earlier_;
  ShowFlipCell(screen_, sheet, 1);
  // Cell 1 is (128, 0)-(256, 96): 72 columns and all 96 rows lie in the sheet.
  Picture24 expected = earlier_;
  for (int y = 0; y < 480; ++y) {
    // The 72 sheet columns from 128 to 199 enlarge to 360 screen columns, and the 96 rows to all
    // 480; columns from 360 on keep the earlier screen.
    for (int x = 0; x < 360; ++x) CopyPixel(expected, x, y, sheet, 128 + x / 5, y / 5);
  }
  EXPECT_TRUE(SamePicture(screen_, expected));
}

}  // namespace
}  // namespace murek
