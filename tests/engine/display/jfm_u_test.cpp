// The raster primitives and the window composition, against per-pixel models of their rules.
#include "engine/display/jfm_u.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

using test::At;
using test::Noise;
using test::SamePicture;
using test::Set;

// Picks the entry point the model stands for. Only kMasked changes the rule; the other three share
// the keyed copy, and the caller passes the clip size of the target picture.
enum class Draw { kPut, kToScreen, kFromScreen, kMasked };

// A draw pixel by pixel: the target rectangle inside the clip, and only the source pixels
// (and, masked, their mask pixels) that lie inside the source.
Picture24 ExpectDraw(Picture24 dest, const Picture24& src, int X, int Y, const Rect& r, bool useKey,
                     Draw kind, long long clipWidth, long long clipHeight) {
  // Sizes are widened to long long so the extreme cases at the end of kRectCases cannot overflow:
  // {INT_MIN, INT_MIN, INT_MAX, INT_MAX} has width INT_MAX - INT_MIN = 4294967295. A zero or
  // negative width or height leaves the loops empty, so nothing is drawn.
  const long long width = 0LL + r.Right - r.Left, height = 0LL + r.Bottom - r.Top;
  // Target rows and columns are clipped to [0, clip). With X = INT_MAX - 2 and width 10, X + width
  // is 2147483655, which only long long holds; the loop starts past the 64-pixel clip, so nothing
  // is drawn.
  for (long long y = std::max(0LL + Y, 0LL); y < std::min(Y + height, clipHeight); ++y) {
    for (long long x = std::max(0LL + X, 0LL); x < std::min(X + width, clipWidth); ++x) {
      // Each target pixel maps back to its source pixel. One that falls outside the source is
      // skipped and keeps the destination bytes; it is not clamped or wrapped.
      const long long sx = x - X + r.Left, sy = y - Y + r.Top;
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      const int dx = static_cast<int>(x), dy = static_cast<int>(y);
      const int sxi = static_cast<int>(sx), syi = static_cast<int>(sy);
      if (kind == Draw::kMasked) {
        // The mask pixel lies r.Right columns to the right in the same row, and only its blue byte
        // is read. For {0, 0, 50, 40} on a 100-wide source, column 3 takes its mask from column
        // 53. A mask column outside the source skips the pixel.
        const long long mx = sx + r.Right;
        if (mx < 0 || mx >= src.Width()) continue;
        const int m = At(src, static_cast<int>(mx), syi, 0);
        // Mask 0 gives the source and 255 keeps the destination. With dest 200 and src 40, m = 0
        // gives (200 + 40 * 256) >> 8 = 40, and m = 255 gives (200 * 256 + 40) >> 8 = 200.
        for (int c = 0; c < 3; ++c) {
          Set(dest, dx, dy, c,
              (At(dest, dx, dy, c) * (m + 1) + At(src, sxi, syi, c) * (256 - m)) >> 8);
        }
        continue;
      }
      // The key is the colour of source pixel (0, 0), compared on all three bytes, whether or not
      // (0, 0) lies in the rectangle.
      bool isKey = useKey;
      for (int c = 0; c < 3; ++c) isKey = isKey && At(src, sxi, syi, c) == At(src, 0, 0, c);
      if (!isKey) test::CopyPixel(dest, dx, dy, src, sxi, syi);
    }
  }
  // dest was taken by value, so the model can be built from the caller's picture before the engine
  // draws into it.
  return dest;
}

// The cases read the source rectangle as left, top, right, bottom, so {5, 5, 5, 20} has width 0.
struct RectCase {
  const char* name;
  int X, Y;
  Rect src;
};

// On a 50x40 source (masked: 100x40, the mask in the right half) and a 64x48 destination.
const RectCase kRectCases[] = {
    {"inside", 5, 6, {3, 4, 23, 20}},
    {"whole source at the corner", 0, 0, {0, 0, 50, 40}},
    {"over the left and top edges", -7, -5, {2, 2, 30, 25}},
    {"over the right and bottom edges", 40, 30, {0, 0, 30, 30}},
    {"at the clip width", 64, 3, {0, 0, 10, 10}},
    {"at the clip height", 3, 48, {0, 0, 10, 10}},
    {"width 0", 4, 4, {5, 5, 5, 20}},
    {"negative width", 4, 4, {10, 0, 5, 10}},
    {"negative height", 4, 4, {0, 10, 10, 5}},
    {"source over its left and top edges", 10, 10, {-4, -3, 20, 20}},
    {"source over its right and bottom edges", 2, 2, {30, 25, 60, 50}},
    {"position near the largest int", INT_MAX - 2, 5, {0, 0, 10, 10}},
    {"position at the smallest int", INT_MIN, INT_MIN, {0, 0, INT_MAX, INT_MAX}},
    {"source spanning every int", 0, 0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
};

// engine_ is declared first, so it is started before form_ and screen_ bind to it. screen_ refers
// to the form's screen bitmap, so assigning to it replaces what the engine shows.
class JfmTest : public testing::Test {
 protected:
  JfmTest() : form_(engine_.Start()), screen_(*form_.ScreenBitmap) {}

  // A source whose top-left colour recurs at every 7th pixel of row 10, and whose
  // neighbours differ from it in one byte only.
  static Picture24 KeyedSource(int width, int height) {
    Picture24 src = Noise(width, height, 5);
    // x + 1 < width keeps the neighbour inside the row. On a 50-wide source the key lands at x =
    // 0, 7, ..., 42, which is seven pixels.
    for (int x = 0; x + 1 < width; x += 7) {
      for (int c = 0; c < 3; ++c) {
        Set(src, x, 10, c, At(src, 0, 0, c));
        // The neighbour differs from the key in green only, so a key test that skipped a byte
        // would wrongly drop it.
        Set(src, x + 1, 10, c, At(src, 0, 0, c) + (c == 1));
      }
    }
    return src;
  }

  test::EngineHarness engine_;
  TMainform& form_;
  Picture24& screen_;
};

// Each model is computed from a copy before its call, since the calls draw in place.
TEST_F(JfmTest, RectangleDrawsClipTargetAndSourceWithAndWithoutKey) {
  for (const RectCase& rc : kRectCases) {
    for (const bool key : {false, true}) {
      SCOPED_TRACE(std::string(rc.name) + (key ? ", key" : ""));
      const Picture24 src = KeyedSource(50, 40);
      Picture24 dest = Noise(64, 48, 9);
      const Picture24 expected = ExpectDraw(dest, src, rc.X, rc.Y, rc.src, key, Draw::kPut, 64, 48);
      JFM->PutPicture(rc.X, rc.Y, rc.src, dest, src, key);
      EXPECT_TRUE(SamePicture(dest, expected));

      // DrawToScreen clips against the 640x480 screen, so the model gets the screen size rather
      // than 64x48.
      screen_ = Noise(640, 480, 3);
      Picture24 expectedScreen =
          ExpectDraw(screen_, src, rc.X, rc.Y, rc.src, key, Draw::kToScreen, 640, 480);
      JFM->DrawToScreen(rc.X, rc.Y, rc.src, src, key);
      EXPECT_TRUE(SamePicture(screen_, expectedScreen));

      // From the screen: the key is the screen's top-left colour, not Dest's.
      screen_ = KeyedSource(640, 480);
      dest = Noise(64, 48, 9);
      // The screen is the source here, so the model reads screen_ as src and clips at the 64x48
      // destination.
      const Picture24 expectedCopy =
          ExpectDraw(dest, screen_, rc.X, rc.Y, rc.src, key, Draw::kFromScreen, 64, 48);
      JFM->CopyFromScreen(rc.X, rc.Y, rc.src, dest, key);
      EXPECT_TRUE(SamePicture(dest, expectedCopy));
    }
  }
}

// {7, 10, 9, 11} covers columns 7 and 8 of row 10. Column 7 holds the key colour (7 is a multiple
// of 7), and column 8 is one green step off, so with the key only destination pixel (1, 0)
// changes.
TEST_F(JfmTest, TheKeyIsTheSourceCornerEvenOutsideTheRectangle) {
  const Picture24 src = KeyedSource(50, 40);
  Picture24 dest = Noise(64, 48, 9);
  const Picture24 before = dest;
  JFM->PutPicture(0, 0, Rect{7, 10, 9, 11}, dest, src, true);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(At(dest, 0, 0, c), At(before, 0, 0, c)) << "the key colour is transparent";
    EXPECT_EQ(At(dest, 1, 0, c), At(src, 8, 10, c)) << "one byte off the key is drawn";
  }
  // Without the key, destination (0, 0) takes source (7, 10), whose green matches source (0, 0).
  JFM->PutPicture(0, 0, Rect{7, 10, 9, 11}, dest, src, false);
  EXPECT_EQ(At(dest, 0, 0, 1), At(src, 0, 0, 1)) << "without the key every pixel is drawn";
}

TEST_F(JfmTest, MaskedDrawReadsTheMaskSrcRectRightColumnsAway) {
  for (const RectCase& rc : kRectCases) {
    SCOPED_TRACE(rc.name);
    // For narrow rectangles the mask column sx + Right can still lie inside the 100-wide source.
    // In the wide cases, pixels whose mask column passes 100 are skipped.
    Picture24 src = Noise(100, 40, 4);
    Picture24 dest = Noise(64, 48, 8);
    const Picture24 expected =
        ExpectDraw(dest, src, rc.X, rc.Y, rc.src, false, Draw::kMasked, 64, 48);
    JFM->PutMaskedPicture(rc.X, rc.Y, rc.src, dest, src);
    EXPECT_TRUE(SamePicture(dest, expected));
  }
}

TEST_F(JfmTest, MaskedDrawIntoItsOwnSourceReadsTheSourceAsItWas) {
  Picture24 picture = Noise(100, 40, 4);
  // The model reads a copy, so the engine must act as if it read the source before the draw,
  // though the target at (3, 2) overlaps it. The clip is the picture's own 100x40.
  const Picture24 expected = ExpectDraw(picture, Picture24(picture), 3, 2, Rect{0, 0, 50, 40},
                                        false, Draw::kMasked, 100, 40);
  JFM->PutMaskedPicture(3, 2, Rect{0, 0, 50, 40}, picture, picture);
  EXPECT_TRUE(SamePicture(picture, expected));
}

TEST_F(JfmTest, MaskedDrawAtThePinnedMaskValues) {
  // Worked values: mask 254 gives 51080 >> 8 = 199, mask 1 gives 10600 >> 8 = 41, and mask 128 on
  // 255 over 255 gives 255 * 257 >> 8 = 255, so no byte passes 255.
  struct Case {
    int mask, dest, src, result;
  } const cases[] = {
      {0, 200, 40, 40},
      {255, 200, 40, 200},
      {254, 200, 40, (200 * 255 + 40 * 2) >> 8},
      {1, 200, 40, (200 * 2 + 40 * 255) >> 8},
      {128, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // With rectangle {0, 0, 100, 50}, the mask for source column 3 sits at column 103. Drawing at
    // (1, 3) maps destination (4, 5) back to source (3, 2).
    Picture24 src(200, 50);
    for (int byte = 0; byte < 3; ++byte) {
      Set(src, 3, 2, byte, c.src);
      Set(src, 103, 2, byte, byte == 0 ? c.mask : 255 - c.mask);  // green and red unread
    }
    Picture24 dest(10, 10);
    for (int byte = 0; byte < 3; ++byte) Set(dest, 4, 5, byte, c.dest);
    JFM->PutMaskedPicture(1, 3, Rect{0, 0, 100, 50}, dest, src);
    for (int byte = 0; byte < 3; ++byte) EXPECT_EQ(At(dest, 4, 5, byte), c.result);
  }
}

// An empty destination stays empty. An empty source leaves the destination unchanged, even with
// the key on, where (0, 0) does not exist.
TEST_F(JfmTest, DrawsIntoOrFromAnEmptyPictureDoNothing) {
  Picture24 empty;
  const Picture24 src = Noise(50, 40, 1);
  JFM->PutPicture(0, 0, Rect{0, 0, 10, 10}, empty, src, false);
  JFM->PutMaskedPicture(0, 0, Rect{0, 0, 10, 10}, empty, src);
  JFM->CopyFromScreen(0, 0, Rect{0, 0, 10, 10}, empty, true);
  EXPECT_TRUE(empty.Empty());
  Picture24 dest = Noise(20, 20, 2);
  const Picture24 before = dest;
  JFM->PutPicture(0, 0, Rect{0, 0, 10, 10}, dest, empty, true);
  JFM->PutMaskedPicture(0, 0, Rect{0, 0, 10, 10}, dest, empty);
  EXPECT_TRUE(SamePicture(dest, before));
}

TEST_F(JfmTest, CompositionMixesPageAndWindowByTheMaskBlueByte) {
  TZDR& zdr = *ZDR;
  const Picture24 page = Noise(640, 480, 6);
  // The left half holds the window picture and the right half, at x + 640, holds the mask in its
  // blue byte. Mask 255 keeps the page and 0 shows the window, the same rule as the masked draw.
  zdr.WindowGraphic = Noise(1280, 480, 7);
  // Both ends, their neighbours and the middle repeat along diagonals by (x + y) % 8, so each
  // value meets many parts of the pictures.
  const int masks[] = {0, 1, 2, 127, 128, 253, 254, 255};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) Set(zdr.WindowGraphic, 640 + x, y, 0, masks[(x + y) % 8]);
  }
  Picture24 expected(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int m = At(zdr.WindowGraphic, 640 + x, y, 0);
      for (int c = 0; c < 3; ++c) {
        Set(expected, x, y, c,
            (At(page, x, y, c) * (m + 1) + At(zdr.WindowGraphic, x, y, c) * (256 - m)) >> 8);
      }
    }
  }
  screen_ = Noise(640, 480, 8);
  const Picture24 screenBefore = screen_;
  JFM->ComposeWindowOnly(page);
  EXPECT_TRUE(SamePicture(zdr.WindowScreen, expected));
  EXPECT_TRUE(SamePicture(screen_, screenBefore)) << "the screen is left as it was";

  // WindowScreen is reset first, so the check sees ComposeWindow build the layer again instead of
  // reusing the earlier result.
  zdr.WindowScreen = Picture24(640, 480);
  JFM->ComposeWindow(page);
  EXPECT_TRUE(SamePicture(zdr.WindowScreen, expected));
  EXPECT_TRUE(SamePicture(screen_, expected));
}

TEST_F(JfmTest, WindowLayerAndScreenRestores) {
  TZDR& zdr = *ZDR;
  zdr.PageA = Noise(640, 480, 1);
  zdr.PageB = Noise(640, 480, 2);
  zdr.WindowScreen = Noise(640, 480, 3);
  // ShownPage 2 makes PageB the front page.
  zdr.ShownPage = 2;
  JFM->ClearWindowLayer();
  EXPECT_TRUE(SamePicture(zdr.WindowScreen, zdr.PageB)) << "the front page";
  EXPECT_TRUE(SamePicture(screen_, zdr.PageB));

  zdr.WindowScreen = Noise(640, 480, 4);
  JFM->RestoreScreen();
  EXPECT_TRUE(SamePicture(screen_, zdr.WindowScreen));

  // ShowAndKeep shows the picture and copies it into keep. CopyScreenTo then copies the screen,
  // now PageA, into StockPage.
  Picture24 keep(640, 480);
  JFM->ShowAndKeep(keep, zdr.PageA);
  EXPECT_TRUE(SamePicture(screen_, zdr.PageA));
  EXPECT_TRUE(SamePicture(keep, zdr.PageA));
  JFM->CopyScreenTo(zdr.StockPage);
  EXPECT_TRUE(SamePicture(zdr.StockPage, zdr.PageA));
}

// The pixel engines are the picture library's; the graphics object runs them on its screen,
// and a flip-book cell laid over its sheet goes through its work picture.
TEST_F(JfmTest, PixelEnginesDrawOnTheScreen) {
  const Picture24 earlier = Noise(640, 480, 1), base = Noise(640, 480, 2);
  const Picture24 overlay = Noise(200, 100, 3);
  const Rect rect{10, 5, 150, 90};
  struct Case {
    const char* name;
    std::function<void()> engine;
    std::function<void(Picture24&)> library;
  };
  const std::vector<Case> cases = {
      {"blend", [&] { JFM->BlendToScreen(BlendBase(base), 30, 40, BlendOverlay(overlay), 5); },
       [&](Picture24& s) { BlendWhole(s, BlendBase(base), 30, 40, BlendOverlay(overlay), 5); }},
      {"rectangle blend",
       [&] { JFM->BlendRectToScreen(BlendBase(base), 30, 40, rect, BlendOverlay(overlay), 11); },
       [&](Picture24& s) {
         BlendRect(s, BlendBase(base), 30, 40, rect, BlendOverlay(overlay), 11);
       }},
      {"region blend",
       [&] { JFM->BlendRegionToScreen(BlendOverlay(base), BlendBase(earlier), 7, 9, 300, 200, 3); },
       [&](Picture24& s) {
         BlendRegion(s, BlendOverlay(base), BlendBase(earlier), 7, 9, 300, 200, 3);
       }},
      {"dissolve", [&] { JFM->DissolveToScreen(30, 40, rect, overlay, 6); },
       [&](Picture24& s) { Dissolve(s, 30, 40, rect, overlay, 6); }},
      {"flip-book cell", [&] { JFM->ShowFlipCell(base, 7); },
       [&](Picture24& s) { ShowFlipCell(s, base, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine and library start from the same earlier screen. The second check stops an engine and
    // a library call that both draw nothing from passing.
    screen_ = earlier;
    Picture24 expected = earlier;
    c.engine();
    c.library(expected);
    EXPECT_TRUE(SamePicture(screen_, expected));
    EXPECT_FALSE(SamePicture(screen_, earlier)) << "the engine drew nothing";
  }

  Picture24 sheet = base, expectedSheet = base, work(640, 480);
  // WorkBitmap starts as noise so stale contents would show. The library works through its own
  // work picture, and both the sheet and the work picture must match.
  JFM->WorkBitmap = Noise(640, 480, 4);
  JFM->FlipCellToBack(sheet, 12);
  FlipCellOver(expectedSheet, 12, work);
  EXPECT_TRUE(SamePicture(sheet, expectedSheet));
  EXPECT_TRUE(SamePicture(JFM->WorkBitmap, work));
}

}  // namespace
}  // namespace murek
